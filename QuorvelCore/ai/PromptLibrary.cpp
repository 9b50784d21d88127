/*
 * Reads prompt texts from the Qt resources, keeps each one in a process-wide cache after its first
 * load, and fills "{{key}}" placeholders in a separate step that leaves the cached text untouched.
 */
#include "ai/PromptLibrary.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <stdexcept>

namespace quorvel::PromptLibrary {

QString text(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    // Held during the file read too, so threads asking for the same name load it once. A failed
    // open throws before the insert and caches nothing.
    QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/quorvel/ai/prompts/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("missing prompt resource: " + name.toStdString());
    const QString prompt = QString::fromUtf8(file.readAll());
    cache.insert(name, prompt);
    return prompt;
}

QString fill(const QString &prompt, const QMap<QString, QString> &values)
{
    QString result;
    result.reserve(prompt.size());
    qsizetype position = 0;
    while (position < prompt.size()) {
        const qsizetype open = prompt.indexOf(QLatin1String("{{"), position);
        // An opening mark without a closing one makes `close` negative, and the rest is copied as
        // it stands. In "Hi {{a}}!" `open` is 3, `close` 6, the key "a", and the scan resumes at
        // 8.
        const qsizetype close = open < 0 ? -1 : prompt.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0) {
            result.append(QStringView(prompt).mid(position));
            break;
        }
        result.append(QStringView(prompt).mid(position, open - position));
        const QString key = prompt.mid(open + 2, close - open - 2);
        if (const auto it = values.constFind(key); it != values.constEnd())
            result.append(*it);
        else
            result.append(QStringView(prompt).mid(open, close + 2 - open));
        position = close + 2;
    }
    return result;
}

} // namespace quorvel::PromptLibrary
