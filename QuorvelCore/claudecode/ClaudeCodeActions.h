#pragma once

#include "claudecode/CCBridgeRecords.h"

#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The outcome of one job, sent once by the "finish" action as one flat object.
struct ClaudeCodeFinish
{
    QUuid jobId;
    QString status;
    std::optional<QString> title;
    std::optional<QString> sessionId;
    std::optional<QString> branch;
    std::optional<QString> worktreePath;
    std::optional<QString> summary;
    std::optional<QString> spoken;
    std::optional<QString> plan;
    std::optional<QString> tests;
    std::optional<QString> testsDetail;
    std::optional<QString> prUrl;
    std::optional<QString> nextSteps;
    std::optional<QString> needs;
    std::optional<QString> answer;
    std::optional<QString> error;
    std::optional<double> costUsd;
    std::optional<bool> saveAsTask;

    static ClaudeCodeFinish init(QUuid jobId, QString status);
    // The job id in upper case, the only upper-case id the bridge sends.
    Json toJson() const;
    // Reads back what toJson wrote (a report kept on disk until it is delivered).
    static ClaudeCodeFinish fromJson(const Json &json, const JsonOptions &options = {});
    friend bool operator==(const ClaudeCodeFinish &, const ClaudeCodeFinish &) = default;
};

// The answer to "claim"; without a job there was nothing to run.
struct ClaudeCodeClaimed
{
    std::optional<CCJob> job;
    std::optional<CCProject> project;
    std::optional<CCSession> session;
    std::optional<QString> lastReplyFinishedAt;

    static ClaudeCodeClaimed fromJson(const Json &json, const JsonOptions &options = {});
};

// The answer to "continue".
struct ClaudeCodeReplyRequest
{
    bool ok = false;
    std::optional<QString> code;
    std::optional<QUuid> jobId;
    std::optional<QString> say;
    std::optional<bool> macOnline;

    static ClaudeCodeReplyRequest fromJson(const Json &json, const JsonOptions &options = {});
};

} // namespace quorvel
