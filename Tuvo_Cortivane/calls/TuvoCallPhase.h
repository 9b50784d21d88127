/*
 * Describes where a call stands as a plain value: a phase kind, with a failure attached when the
 * phase is built by failed. The defaulted comparisons reach down to the failure's message, so two
 * failed phases with different sentences are not equal.
 */
#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Why a call failed to start, or dropped.
struct TuvoCallFailure
{
    enum class Kind { busy, other, noBridge, signedOut, microphoneDenied };
    Kind kind = Kind::other;
    // For busy and other: the sentence shown.
    QString message;

    static TuvoCallFailure busy(QString message) { return {Kind::busy, std::move(message)}; }
    static TuvoCallFailure other(QString message) { return {Kind::other, std::move(message)}; }
    // This kind and the two below carry an empty message, so the kind alone has to tell the
    // reason.
    static TuvoCallFailure noBridge() { return {Kind::noBridge, {}}; }
    static TuvoCallFailure signedOut() { return {Kind::signedOut, {}}; }
    static TuvoCallFailure microphoneDenied() { return {Kind::microphoneDenied, {}}; }
    friend bool operator==(const TuvoCallFailure &, const TuvoCallFailure &) = default;
};

// Where one call stands.
struct TuvoCallPhase
{
    enum class Kind { idle, connecting, live, ended, failed };
    Kind kind = Kind::idle;
    // Set by failed and empty from the other factories; the members are public, so building a
    // phase by hand can break that pairing.
    std::optional<TuvoCallFailure> failure;

    static TuvoCallPhase idle() { return {Kind::idle, std::nullopt}; }
    static TuvoCallPhase connecting() { return {Kind::connecting, std::nullopt}; }
    static TuvoCallPhase live() { return {Kind::live, std::nullopt}; }
    static TuvoCallPhase ended() { return {Kind::ended, std::nullopt}; }
    static TuvoCallPhase failed(TuvoCallFailure failure) { return {Kind::failed, std::move(failure)}; }

    // False for idle as well as for ended and failed, so it cannot tell a call not yet started
    // from a finished one.
    bool isActive() const { return kind == Kind::connecting || kind == Kind::live; }
    friend bool operator==(const TuvoCallPhase &, const TuvoCallPhase &) = default;
};

// "idle", "connecting", "live", "ended", "failed".
QString toString(TuvoCallPhase::Kind kind);

} // namespace quorvel
