#include "AskSessionStore.h"

#include <QtQml/QQmlEngine>

#include <algorithm>

namespace quorvel {

AskDodorViewModel::AskDodorViewModel(QString projectId, QString projectName, QStringList pinnedEntryIds, QObject *parent)
    : QObject(parent)
    , m_projectId(std::move(projectId))
    , m_projectName(std::move(projectName))
    , m_pinnedEntryIds(std::move(pinnedEntryIds))
{
}

AskSessionStore &AskSessionStore::shared()
{
    static auto *store = new AskSessionStore;
    return *store;
}

AskSessionStore *AskSessionStore::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

AskDodorViewModel *AskSessionStore::model(const QString &projectId, const QString &projectName,
                                          const QStringList &pinnedEntryIds)
{
    QStringList pinnedSet = pinnedEntryIds;
    std::sort(pinnedSet.begin(), pinnedSet.end());
    pinnedSet.removeDuplicates();
    const QString key = projectId + u'|' + pinnedSet.join(u',');
    AskDodorViewModel *&model = m_models[key];
    if (!model) {
        model = new AskDodorViewModel(projectId, projectName, pinnedSet, this);
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    }
    return model;
}

} // namespace quorvel
