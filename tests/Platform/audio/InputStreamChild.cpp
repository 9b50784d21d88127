// Records from a source of the sound server (argument 1; the default when absent), corked when argument
// 2 says "corked", says "recording" once the stream is up, and waits to be killed. The build names this
// program "zoom", so its connection names that binary as a call program's would.
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const char *device = argc > 1 && argv[1][0] ? argv[1] : nullptr;
    const bool corked = argc > 2 && std::strcmp(argv[2], "corked") == 0;
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "call");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return 1;
    while (pa_context_get_state(context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || pa_mainloop_iterate(loop, 1, nullptr) < 0)
            return 1;
    }
    const pa_sample_spec format{PA_SAMPLE_S16LE, 16000, 1};
    pa_stream *stream = pa_stream_new(context, "call audio", &format, nullptr);
    pa_stream_set_read_callback(
        stream,
        [](pa_stream *s, size_t, void *) {
            const void *data = nullptr;
            size_t length = 0;
            if (pa_stream_peek(s, &data, &length) >= 0 && length > 0)
                pa_stream_drop(s);
        },
        nullptr);
    if (pa_stream_connect_record(stream, device, nullptr, corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS) < 0)
        return 1;
    while (pa_stream_get_state(stream) != PA_STREAM_READY) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) || pa_mainloop_iterate(loop, 1, nullptr) < 0)
            return 1;
    }
    std::puts("recording");
    std::fflush(stdout);
    for (;;) {
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0)
            return 1;
    }
}
