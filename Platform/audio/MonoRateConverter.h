#pragma once

#include <QtCore/QList>

#include <memory>
#include <optional>

namespace quorvel {

// Mono 32-bit float samples at one sample rate.
struct MonoAudioBuffer
{
    double sampleRate = 0;
    QList<float> samples;
    // Frames the buffer was made to hold (at least samples.size()).
    qsizetype frameCapacity = 0;
};

// Turns mono float buffers at a changing input rate into buffers at one fixed output rate, so a
// writer downstream always receives one format. Needs no converter while the rates are equal.
class MonoRateConverter
{
public:
    MonoRateConverter(double outputRate, double inputRate);
    ~MonoRateConverter();

    MonoRateConverter(const MonoRateConverter &) = delete;
    MonoRateConverter &operator=(const MonoRateConverter &) = delete;

    double inputRate() const { return m_inputRate; }
    double outputRate() const { return m_outputRate; }
    bool hasConverter() const;

    // The drained tail of the old converter when the rate changes; nullopt for the same rate.
    std::optional<MonoAudioBuffer> setInputRate(double rate);
    // With equal rates the very buffer given (its samples shared, not copied).
    std::optional<MonoAudioBuffer> convert(const MonoAudioBuffer &buffer);
    // The samples still held back; the converter then takes input again.
    std::optional<MonoAudioBuffer> finish();

    // Frames made room for when `framesIn` frames are converted: ceil(in × out ÷ inRate) + 2048.
    static qsizetype outputCapacity(qsizetype framesIn, double outputRate, double inputRate);

private:
    struct Converter;
    void replaceConverter();
    std::optional<MonoAudioBuffer> run(const MonoAudioBuffer *input);

    double m_outputRate;
    double m_inputRate;
    std::unique_ptr<Converter> m_converter;
};

} // namespace quorvel
