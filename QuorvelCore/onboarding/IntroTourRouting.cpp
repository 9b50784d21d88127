/*
 * Picks the story a tour begins with by walking the user's answers in order and looking the first
 * known one up among the feature stories.
 */
#include "onboarding/IntroTourRouting.h"

#include <QtCore/QMap>

using namespace Qt::StringLiterals;

namespace quorvel::IntroTourRouting {

IntroStory startStory(const QStringList &useCases)
{
    static const QMap<QString, QString> storyForUseCase{{u"ideas"_s, u"capture"_s},
                                                        {u"meetings"_s, u"meetings"_s},
                                                        {u"projects"_s, u"connections"_s},
                                                        {u"journaling"_s, u"capture"_s},
                                                        {u"saved_content"_s, u"save"_s}};
    QString storyID = u"capture"_s;
    for (const QString &useCase : useCases) {
        // Unknown answers are skipped, not treated as "capture": "other", "projects", "ideas"
        // gives "connections".
        if (const auto found = storyForUseCase.constFind(useCase); found != storyForUseCase.cend()) {
            storyID = *found;
            break;
        }
    }
    const QList<IntroStory> &stories = IntroStory::featureStories();
    for (const IntroStory &story : stories) {
        if (story.id == storyID)
            return story;
    }
    // Each id in the table matches a feature story today; this covers a renamed id and needs a
    // non-empty list.
    return stories.first();
}

} // namespace quorvel::IntroTourRouting
