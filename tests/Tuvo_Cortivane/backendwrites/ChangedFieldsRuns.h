#pragma once

#include <QtCore/QStringList>

namespace quorvel::test {

// The sites whose write ChangedFieldsRunsTest drives while another device changes the same row: the write
// table holds each row that says it writes only the columns the user changed to having one.
QStringList changedFieldsRunSites();

} // namespace quorvel::test
