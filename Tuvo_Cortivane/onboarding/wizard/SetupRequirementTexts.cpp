#include "SetupRequirementTexts.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel::SetupRequirementTexts {

QString title(SetupRequirement requirement)
{
    switch (requirement) {
    case SetupRequirement::accessibility: return u"Accessibility"_s;
    case SetupRequirement::microphone: return u"Microphone"_s;
    }
    return {};
}

QString detail(SetupRequirement requirement)
{
    switch (requirement) {
    case SetupRequirement::accessibility: return u"Dictation can't watch your key or type into other apps."_s;
    case SetupRequirement::microphone: return u"Nothing can be recorded — dictation and capture both need it."_s;
    }
    return {};
}

QVariantList rows(const QList<SetupRequirement> &requirements)
{
    QVariantList list;
    for (const SetupRequirement requirement : requirements)
        list.append(QVariantMap{{u"name"_s, SetupRequirements::rawValue(requirement)},
                                {u"title"_s, title(requirement)},
                                {u"detail"_s, detail(requirement)}});
    return list;
}

} // namespace quorvel::SetupRequirementTexts
