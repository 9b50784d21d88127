/*
 * Gives the corner panel host the card's QML document and state, and makes the app icon provider
 * available to the engine.
 */
#include "DetectedCallPanelController.h"

#include "CallAppIcons.h"
#include "DetectedCallCardState.h"

#include <QtQml/QQmlEngine>

namespace quorvel {

// A null engine skips the registration, and a provider already under this id is kept.
DetectedCallPanelController::DetectedCallPanelController(QQmlEngine *engine, DetectedCallCardState &card, QObject *parent)
    : QObject(parent)
    , m_host(engine, QStringLiteral("Meetings/DetectedCallCard.qml"), {{QStringLiteral("card"), QVariant::fromValue<QObject *>(&card)}})
{
    // The engine owns the provider.
    if (engine && !engine->imageProvider(QLatin1StringView(CallAppIconProvider::providerId)))
        engine->addImageProvider(QLatin1StringView(CallAppIconProvider::providerId), new CallAppIconProvider);
}

} // namespace quorvel
