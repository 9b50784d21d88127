#pragma once

#include <QtCore/QString>

#include <chrono>

// Fixed keys, identifiers and numbers of the core module, grouped by the type that owns each value.
// Owners that are not built yet read their value from here when they are, so writers and readers agree.

namespace quorvel {

// Preference keys (the user's standard preferences store).
struct FilterStateKeys
{
    // Whether the actions list shows only my tasks; false when never written.
    static inline const QString mineOnly = QStringLiteral("actionsMineOnly");
};

struct AnalyticsServiceDefaults
{
    static inline const QString consentKey = QStringLiteral("analytics_consent_granted");
    // Label of the serial queue that guards the pre-consent event buffer.
    static inline const QString bufferQueueLabel = QStringLiteral("com.quorvel.analytics.prebuffer");
    static constexpr int bufferCap = 300;
};

struct NotificationAnalyticsKeys
{
    static inline const QString notificationStatsKey = QStringLiteral("NotificationStats");
};

struct OnboardingContentServiceKeys
{
    // The owner appends its own suffix.
    static inline const QString welcomeContentCreatedKeyPrefix = QStringLiteral("onboarding_welcome_content_created_");
};

struct SupabaseServiceDefaults
{
    static inline const QString pendingCalendarConnectionKey = QStringLiteral("pendingGoogleCalendarConnection");
    static inline const QString pendingBrowserSignInKey = QStringLiteral("pendingBrowserSignInMethod");
    // The group whose shared store the app and its helpers use.
    static inline const QString appGroupIdentifier = QStringLiteral("group.com.quorvel.cortivane.shared");
    // Status line shown until authentication has reported.
    static inline const QString initialDebugLog = QStringLiteral("Waiting for Auth...");
};

struct TaskCarryoverServiceIdentifiers
{
    static inline const QString eveningCheckInIdentifier = QStringLiteral("com.quorvel.evening-checkin");
    static inline const QString morningCheckInIdentifier = QStringLiteral("com.quorvel.morning-checkin");
};

struct ElevenLabsTTSServiceDefaults
{
    static inline const QString modelID = QStringLiteral("eleven_multilingual_v2");
};

struct ExportDocumentDefaults
{
    // Format tag written into every export file.
    static inline const QString format = QStringLiteral("tuvo-export");
};

struct BoardServiceDefaults
{
    static constexpr std::chrono::seconds cacheTTL{60};
};

struct DodorMapServiceDefaults
{
    static constexpr std::chrono::seconds cacheTTL{60};
};

struct EmbeddingServiceDefaults
{
    static constexpr int embeddingDimensions = 1536;
};

} // namespace quorvel
