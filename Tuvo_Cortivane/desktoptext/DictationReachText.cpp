#include "DictationReachText.h"

namespace quorvel::DictationReachText {

QString title(bool typesIntoOtherPrograms)
{
    return typesIntoOtherPrograms ? QStringLiteral("Dictate into any app") : QStringLiteral("Dictate into Tuvo's windows");
}

QString intoTheAppInFront(bool typesIntoOtherPrograms)
{
    // Natively, or without a portal that types, words said over another program wait in the history.
    return typesIntoOtherPrograms ? QStringLiteral("Dictate into the app you're using")
                                  : QStringLiteral("Dictate into Tuvo's windows; over another app the words wait in the "
                                                   "Dictation history");
}

QString whereWordsLand(bool typesIntoOtherPrograms)
{
    return typesIntoOtherPrograms ? QStringLiteral("Words land at your cursor.")
                                  : QStringLiteral("Words land in Tuvo's windows, or wait in the Dictation history.");
}

} // namespace quorvel::DictationReachText
