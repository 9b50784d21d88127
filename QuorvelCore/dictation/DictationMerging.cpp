#include "dictation/DictationMerging.h"

#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

bool isNewerDictation(const DictationRecord &a, const DictationRecord &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    return compareCodePoints(upperText(a.id), upperText(b.id)) > 0;
}

namespace LocalDictationHistory {

QList<DictationRecord> merged(const QList<DictationRecord> &existing, const QList<DictationRecord> &incoming,
                              const QDateTime &now, bool applyAgeCap)
{
    QHash<QUuid, DictationRecord> byId;
    for (const QList<DictationRecord> *list : {&existing, &incoming}) {
        for (const DictationRecord &record : *list)
            byId.insert(record.id, record);
    }
    const std::optional<QDateTime> cutOff =
        applyAgeCap ? std::optional<QDateTime>(now.addSecs(-maxAge.count())) : std::nullopt;
    QList<DictationRecord> kept;
    kept.reserve(byId.size());
    for (const DictationRecord &record : std::as_const(byId)) {
        if (!cutOff || record.createdAt > *cutOff)
            kept.append(record);
    }
    std::sort(kept.begin(), kept.end(), isNewerDictation);
    if (kept.size() > maxCount)
        kept.resize(maxCount);
    return kept;
}

} // namespace LocalDictationHistory

namespace RecentDictations {

QList<DictationRecord> merge(const QList<DictationRecord> &existing, const QList<DictationRecord> &incoming,
                             qsizetype limit)
{
    QSet<QUuid> seen;
    QList<DictationRecord> kept;
    for (const QList<DictationRecord> *list : {&incoming, &existing}) {
        for (const DictationRecord &record : *list) {
            if (seen.contains(record.id))
                continue;
            seen.insert(record.id);
            kept.append(record);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), isNewerDictation);
    if (kept.size() > std::max<qsizetype>(limit, 0))
        kept.resize(std::max<qsizetype>(limit, 0));
    return kept;
}

QString relativeTime(const QDateTime &created, const QDateTime &now)
{
    const double age = double(created.msecsTo(now)) / 1000.0;
    if (std::isnan(age) || age < 60)
        return u"now"_s;
    if (age < 3600)
        return QString::number(qint64(age / 60)) + u'm';
    if (age < 86400)
        return QString::number(qint64(age / 3600)) + u'h';
    return QString::number(qint64(age / 86400)) + u'd';
}

} // namespace RecentDictations

namespace RemoteDictationPlan {

Outcome decide(double age, bool screenLocked, bool isBusy, bool textIsEmpty, bool targetIsShellLike,
               bool textIsMultiline)
{
    if (textIsEmpty)
        return Outcome::drop();
    if (isBusy)
        return Outcome::fileOnly(Reason::dictationInProgress);
    if (screenLocked)
        return Outcome::fileOnly(Reason::screenLocked);
    if (targetIsShellLike && textIsMultiline)
        return Outcome::fileOnly(Reason::unsafeForTarget);
    if (age > maxAgeSeconds)
        return Outcome::fileOnly(Reason::stale);
    return Outcome::insert();
}

const QStringList &terminalWindowClasses()
{
    static const QStringList classes = {
        u"gnome-terminal"_s, u"gnome-terminal-server"_s, u"org.gnome.console"_s, u"kgx"_s, u"org.gnome.ptyxis"_s,
        u"konsole"_s, u"yakuake"_s, u"xterm"_s, u"uxterm"_s, u"urxvt"_s, u"rxvt"_s, u"st"_s, u"st-256color"_s,
        u"kitty"_s, u"alacritty"_s, u"org.wezfurlong.wezterm"_s, u"wezterm"_s, u"tilix"_s, u"com.gexperts.tilix"_s,
        u"xfce4-terminal"_s, u"terminator"_s, u"foot"_s, u"footclient"_s, u"guake"_s, u"tilda"_s,
        u"terminology"_s, u"qterminal"_s, u"lxterminal"_s, u"mate-terminal"_s, u"deepin-terminal"_s,
        u"cool-retro-term"_s, u"sakura"_s, u"eterm"_s, u"blackbox"_s, u"com.raggesilver.blackbox"_s,
    };
    return classes;
}

bool isShellLikeWindowClass(QStringView windowClass)
{
    return terminalWindowClasses().contains(windowClass.toString().toLower());
}

bool textIsMultiline(QStringView text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return isNewline(char32_t(c)); });
}

} // namespace RemoteDictationPlan

QString toString(RemoteDictationPlan::Reason reason)
{
    switch (reason) {
    case RemoteDictationPlan::Reason::stale: return u"stale"_s;
    case RemoteDictationPlan::Reason::screenLocked: return u"screenLocked"_s;
    case RemoteDictationPlan::Reason::dictationInProgress: return u"dictationInProgress"_s;
    case RemoteDictationPlan::Reason::unsafeForTarget: return u"unsafeForTarget"_s;
    }
    return {};
}

QString toString(const RemoteDictationPlan::Outcome &outcome)
{
    switch (outcome.kind) {
    case RemoteDictationPlan::Outcome::Kind::insert: return u"insert"_s;
    case RemoteDictationPlan::Outcome::Kind::drop: return u"drop"_s;
    case RemoteDictationPlan::Outcome::Kind::fileOnly:
        return u"fileOnly(%1)"_s.arg(outcome.reason ? toString(*outcome.reason) : QString());
    }
    return {};
}

} // namespace quorvel
