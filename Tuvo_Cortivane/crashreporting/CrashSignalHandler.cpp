/*
 * Writes a small text file when the process dies from a signal and parses it at a later start.
 * install() prepares in advance whatever the handler needs: the folder path in a static buffer,
 * the breadcrumb log, a loaded unwinder and an alternate stack. The handler then uses only fixed
 * buffers and raw system calls, and read() walks the same layout: a signal line, a time line, the
 * frames, then the breadcrumbs. Writer and reader share no constants, so a change to one side's
 * words must be made on the other.
 */
#include "CrashSignalHandler.h"

#include "BreadcrumbLog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace quorvel {
namespace {

constexpr int caughtSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Plain static storage, as the handler can neither allocate nor convert a QString.
char crashFolder[4096] = {};
const BreadcrumbLog *crashBreadcrumbs = nullptr;
// The handler runs on its own stack, so a stack overflow can still be written down.
alignas(16) char alternateStack[64 * 1024];

const char *signalLabel(int number)
{
    switch (number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
    }
}

// Decimal digits of `value` into `out`; returns the length. No allocation, no locale.
std::size_t formatDecimal(long long value, char *out)
{
    // Digits come out lowest first and are then reversed: -42 is stored as "24" and written as
    // "-42", length 3. Negating in unsigned arithmetic keeps the smallest long long from
    // overflowing, and the do loop makes 0 print as "0". The 24 bytes hold a sign, 19 digits and
    // the terminator.
    char digits[24];
    std::size_t count = 0;
    const bool negative = value < 0;
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::size_t length = 0;
    if (negative)
        out[length++] = '-';
    while (count > 0)
        out[length++] = digits[--count];
    out[length] = '\0';
    return length;
}

void writeText(int fd, const char *text, std::size_t length)
{
    // write() may take only part of the text, so the rest is offered again; an error or a zero
    // result ends the attempt.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= std::size_t(written);
    }
}

void writeText(int fd, const char *text) { writeText(fd, text, std::strlen(text)); }

void appendText(char *path, std::size_t capacity, const char *text)
{
    // Text that does not fit is cut, with one byte kept for the terminator. The path must already
    // be terminated, which is why the callers zero their buffers.
    std::size_t used = std::strlen(path);
    for (; *text != '\0' && used + 1 < capacity; ++text)
        path[used++] = *text;
    path[used] = '\0';
}

void onCrashSignal(int number)
{
    const int savedErrno = errno;
    char number_[24];
    char path[4200] = {};
    appendText(path, sizeof path, crashFolder);
    appendText(path, sizeof path, "/crash-");
    formatDecimal(::getpid(), number_);
    appendText(path, sizeof path, number_);
    appendText(path, sizeof path, "-");
    const long long now = static_cast<long long>(::time(nullptr));
    formatDecimal(now, number_);
    appendText(path, sizeof path, number_);
    // Copied before the suffix is added to path, so both names share one stem:
    // "crash-42-1500.crash.part" is written and then renamed to "crash-42-1500.crash".
    char partPath[4300] = {};
    appendText(partPath, sizeof partPath, path);
    appendText(partPath, sizeof partPath, ".crash.part");
    appendText(path, sizeof path, ".crash");

    const int fd = ::open(partPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "signal ");
        formatDecimal(number, number_);
        writeText(fd, number_);
        writeText(fd, " ");
        writeText(fd, signalLabel(number));
        writeText(fd, "\ntime ");
        formatDecimal(now, number_);
        writeText(fd, number_);
        writeText(fd, "\nframes\n");
        // At most 64 frames, in a stack array. backtrace_symbols_fd writes a line per frame
        // straight to the file, where backtrace_symbols would allocate.
        void *frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "breadcrumbs\n");
        if (crashBreadcrumbs)
            writeText(fd, crashBreadcrumbs->signalSafeText(), crashBreadcrumbs->signalSafeLength());
        ::close(fd);
        ::rename(partPath, path);
    }
    errno = savedErrno;
    // The handler was installed to run once: the signal now ends the process as it would have.
    ::raise(number);
}

} // namespace

void CrashSignalHandler::install(const QString &folder, const BreadcrumbLog *breadcrumbs)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray encoded = QFile::encodeName(folder);
    // strncpy fills the rest of the buffer with zeros, so a shorter folder fully replaces a longer
    // one, and the last byte is never written and stays zero.
    std::strncpy(crashFolder, encoded.constData(), sizeof crashFolder - 1);
    crashBreadcrumbs = breadcrumbs;

    // Loads the unwinder now: the first backtrace() may allocate, which the handler must not.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_handler = onCrashSignal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK selects the alternate stack, SA_RESETHAND restores the default action on entry,
    // and SA_NODEFER leaves the signal unblocked, so the raise() at the handler's end takes effect
    // at once.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int number : caughtSignals)
        ::sigaction(number, &action, nullptr);
}

QString CrashFileReport::describeSignal(int signalNumber)
{
    const char *description = ::strsignal(signalNumber);
    return description ? QString::fromLocal8Bit(description) : QStringLiteral("Signal %1").arg(signalNumber);
}

std::optional<CrashFileReport> CrashFileReport::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // An empty file splits into one empty line and is rejected here too.
    if (lines.isEmpty() || !lines.first().startsWith(u"signal "))
        return std::nullopt;
    CrashFileReport report;
    const QStringList signalWords = lines.first().split(QLatin1Char(' '));
    // "signal 11 SIGSEGV" gives 11 and "SIGSEGV". value() returns an empty string for a missing
    // word, so a cut line gives 0 or an empty name instead of failing.
    report.signalNumber = signalWords.value(1).toInt();
    report.signalName = signalWords.value(2);
    // Sections only move forward, so a breadcrumb that reads "frames" or "time 5" is kept as text.
    // A file that ends early returns what was read up to there.
    enum class Section { header, frames, breadcrumbs } section = Section::header;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString &line = lines[index];
        if (section == Section::header && line.startsWith(u"time "))
            report.crashedAtSeconds = line.mid(5).toLongLong();
        else if (section == Section::header && line == u"frames")
            section = Section::frames;
        else if (section == Section::frames && line == u"breadcrumbs")
            section = Section::breadcrumbs;
        else if (section == Section::frames && !line.isEmpty())
            report.frames.append(line);
        else if (section == Section::breadcrumbs && !line.isEmpty())
            report.breadcrumbLines.append(line);
    }
    return report;
}

} // namespace quorvel
