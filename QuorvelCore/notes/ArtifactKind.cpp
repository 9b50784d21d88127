/*
 * Maps each artifact kind to its fixed texts and its note columns, and turns one artifact write
 * into the JSON update for a note row. The text functions all go through one lookup, and parsing
 * runs that lookup in reverse by trying each listed kind. Column names appear both in the column
 * list and in the update builder, so the two have to change together.
 */
#include "notes/ArtifactKind.h"

#include "support/Clock.h"
#include "support/DateCoding.h"

namespace quorvel {

namespace {

// The members point at string literals, which live as long as the program and end in a zero, so
// QString::fromUtf16 can find their length itself.
struct ArtifactTexts
{
    // The text toString writes and parseArtifactKind matches; changing it makes values stored
    // earlier unreadable, while the other members are only for display.
    const char16_t *stored;
    const char16_t *label;
    const char16_t *title;
    const char16_t *phrase;
    const char16_t *symbol;
    const char16_t *progress;
};

// The rows are function-local statics, so the returned reference stays valid after the call.
const ArtifactTexts &textsOf(ArtifactKind kind)
{
    static const ArtifactTexts linkedIn{u"linkedIn", u"LinkedIn", u"LinkedIn post", u"LinkedIn post", u"briefcase.fill",
                                        u"Writing your LinkedIn post\u2026"};
    static const ArtifactTexts email{u"email", u"Email", u"Email draft", u"email draft", u"envelope.fill",
                                     u"Writing your email\u2026"};
    static const ArtifactTexts listen{u"listen", u"Listen", u"Listen", u"audio summary", u"headphones",
                                      u"Recording your summary\u2026"};
    static const ArtifactTexts handoff{u"handoff", u"Hand-off", u"Hand off", u"hand-off brief", u"paperplane",
                                       u"Writing the brief for your AI\u2026"};
    switch (kind) {
    case ArtifactKind::linkedIn:
        return linkedIn;
    case ArtifactKind::email:
        return email;
    case ArtifactKind::listen:
        return listen;
    case ArtifactKind::handoff:
        return handoff;
    }
    // Reached only by a value outside the enumerators; a reference must refer to something, so the
    // linkedIn row is returned.
    return linkedIn;
}

// Inherits from several lambdas and merges their call operators into one overload set, from which
// std::visit picks by the type of the alternative held.
template<class... Handlers>
struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
// Deduces the base classes from the lambdas in the braces, since lambda types cannot be written
// out.
template<class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

QString toString(ArtifactKind kind)
{
    return QString::fromUtf16(textsOf(kind).stored);
}

// The match is exact and case-sensitive: "linkedIn" parses, while the label "LinkedIn" gives
// nothing.
std::optional<ArtifactKind> parseArtifactKind(QStringView text)
{
    for (ArtifactKind kind : allArtifactKinds()) {
        if (text == QStringView(textsOf(kind).stored))
            return kind;
    }
    return std::nullopt;
}

// Kept by hand: a new kind left out here would never be parsed, even with texts of its own.
QList<ArtifactKind> allArtifactKinds()
{
    return {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::listen, ArtifactKind::handoff};
}

QString label(ArtifactKind kind)
{
    return QString::fromUtf16(textsOf(kind).label);
}

QString title(ArtifactKind kind)
{
    return QString::fromUtf16(textsOf(kind).title);
}

QString phrase(ArtifactKind kind)
{
    return QString::fromUtf16(textsOf(kind).phrase);
}

QString symbolName(ArtifactKind kind)
{
    return QString::fromUtf16(textsOf(kind).symbol);
}

QString progressText(ArtifactKind kind)
{
    return QString::fromUtf16(textsOf(kind).progress);
}

QStringList columns(ArtifactKind kind)
{
    switch (kind) {
    case ArtifactKind::linkedIn:
        return {QStringLiteral("linked_in_post")};
    case ArtifactKind::email:
        return {QStringLiteral("email_draft")};
    case ArtifactKind::listen:
        return {QStringLiteral("audio_summary_url"), QStringLiteral("audio_summary_duration")};
    case ArtifactKind::handoff:
        return {QStringLiteral("handoff_brief")};
    }
    return {};
}

Json columnUpdate(const EntryArtifactWrite &write, const Clock &clock)
{
    JsonWriter update;
    // Only the columns of the alternative held enter the update, so the other artifacts are not
    // mentioned in it. An alternative without a handler does not compile. Translations have a
    // column here but no ArtifactKind.
    std::visit(Overloaded{
                   [&](const EntryArtifactWrite::LinkedIn &w) { update.set("linked_in_post", w.text); },
                   [&](const EntryArtifactWrite::Email &w) { update.set("email_draft", w.text); },
                   [&](const EntryArtifactWrite::Handoff &w) { update.set("handoff_brief", w.text); },
                   [&](const EntryArtifactWrite::Listen &w) {
                       update.set("audio_summary_url", w.path).set("audio_summary_duration", w.duration);
                   },
                   [&](const EntryArtifactWrite::Translations &w) { update.set("translations", w.translations); },
               },
               write.value);
    // Set after the visit so that every kind of write carries it; the time comes from the clock
    // passed in, which lets a caller control it.
    update.set("updated_at", DateCoding::formatInternetDateTimeWithFraction(clock.now()));
    return update.take();
}

} // namespace quorvel
