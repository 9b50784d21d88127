#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

namespace quorvel {

struct DodorMapNetwork;

// What every summary of one network reads, made once per network: its records with a number for each
// distinct id and source key, and the note-to-note links between records as pairs of those numbers. A
// summary for a new centre is then a walk over plain tables instead of thousands of look-ups by id.
struct DodorMapSummaryIndex
{
    struct Record
    {
        qsizetype node = 0; // in the network's nodes
        int id = 0;         // the record's id number: records of one id share it
        int source = 0;     // in sourceKeys
    };
    QList<Record> records;
    QHash<QString, int> idNumbers;
    QStringList sourceKeys;
    // Semantic edges whose both ends are records, by id number.
    std::vector<std::pair<int, int>> links;

    static DodorMapSummaryIndex make(const DodorMapNetwork &network);
};

} // namespace quorvel
