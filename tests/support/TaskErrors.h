#pragma once

#include "TaskRunner.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel::test {

// The error a task ends with, as Error; nullopt (and a test failure) when it ends otherwise.
template<typename Error, typename T>
std::optional<Error> errorOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const Error &typed) {
        return typed;
    } catch (...) {
    }
    ADD_FAILURE() << "the task did not fail with the expected error";
    return std::nullopt;
}

} // namespace quorvel::test
