// The map page's note links behind a server that ignores the range: "fetch_dodor_links" answers every link at
// any offset and limit, status 200, no Content-Range, as a procedure answering one JSON array does. The page's
// own view model over its board and link services, signed in to a backend double on the loopback, with a heavy
// account (5,034 notes over 40 projects and 2,208 links by default). The map is opened, then opened again each time
// the links' 60 s cache has run out (virtual time), and left alone for a while after each read. Prints for each read
// the requests it made, the links kept (and whether each once), its time and this process's resident memory
// before, after and a while after; exits 3 when a read made more than one request, kept a link twice or missed
// one, or did not end within its ceiling.
//   DodorMapLinksBench [links, default 2208] [opens of the map, default 3]

#include "DodorAccountBackend.h"
#include "ListServerDouble.h"
#include "ResidentMemory.h"
#include "TestEnvironment.h"
#include "gateway/BackendServiceFixture.h"

#include "backend/AuthSession.h"
#include "boards/BoardService.h"
#include "dodor/map/DodorMapViewModel.h"
#include "dodormap/DodorMapService.h"
#include "gateway/SupabaseService.h"

#include <nlohmann/json.hpp>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr int kProjects = 40;
constexpr int kFoldersPerProject = 3;
constexpr int kNotes = 5034;
// A read that has not ended by then never would: it is reported as such.
constexpr qint64 kCeilingMs = 60'000;
// How long the map is left alone after a read, to see that nothing more is asked or kept.
constexpr qint64 kRestMs = 2'000;

struct Read
{
    int requests = 0;
    qsizetype kept = 0;
    qsizetype distinct = 0;
    qint64 milliseconds = 0;
    double residentBefore = 0;
    double residentAfter = 0;
    double residentRested = 0;
    int requestsRested = 0;
    bool ended = false;
};

// Spins the event loop until `done` holds or `ceilingMs` passed; whether it held.
template<typename Done>
bool spinUntil(Done done, qint64 ceilingMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString pairOf(const QString &source, const QString &target)
{
    return source.toLower() + u'>' + target.toLower();
}

Read openTheMap(DodorMapViewModel &map, ListServerDouble &links)
{
    Read read;
    const int before = links.answered;
    read.residentBefore = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    // Each read that lands puts a new list of links in the model.
    const DodorEntryLink *linksBefore = map.allDodorLinks().constData();
    map.startLoad(false);
    read.ended = spinUntil(
        [&] {
            return (map.allDodorLinks().constData() != linksBefore || map.linksFailed()) && !map.isLoading()
                   && !map.isLoadingNetwork();
        },
        kCeilingMs);
    read.milliseconds = timer.elapsed();
    read.requests = links.answered - before;
    read.residentAfter = residentMegabytes();
    QSet<QString> pairs;
    for (const DodorEntryLink &link : map.allDodorLinks())
        pairs.insert(pairOf(link.sourceEntryId, link.targetEntryId));
    read.kept = map.allDodorLinks().size();
    read.distinct = pairs.size();
    spinUntil([] { return false; }, kRestMs);
    read.requestsRested = links.answered - before;
    read.residentRested = residentMegabytes();
    return read;
}

void print(const char *what, const Read &read, qsizetype served)
{
    std::printf("%s: %s, %d request(s) (%d after %lld ms more), %lld links kept of %lld served (%lld distinct), %lld ms; "
                "resident %.1f MB before, %.1f MB after, %.1f MB %lld ms later\n",
                what, read.ended ? "ended" : "did not end", read.requests, read.requestsRested, qlonglong(kRestMs),
                qlonglong(read.kept), qlonglong(served), qlonglong(read.distinct), qlonglong(read.milliseconds),
                read.residentBefore, read.residentAfter, read.residentRested, qlonglong(kRestMs));
    std::fflush(stdout);
}

bool sound(const Read &read, qsizetype served, qsizetype distinct)
{
    return read.ended && read.requests == 1 && read.requestsRested == 1 && read.kept == served && read.distinct == distinct;
}

} // namespace

int main(int argc, char **argv)
{
    isolateFromTheDesktop();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int linkCount = argc > 1 ? QByteArray(argv[1]).toInt() : 2208;
    const int opens = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    if (linkCount <= 0 || opens <= 0) {
        std::fprintf(stderr, "usage: %s [links, default 2208] [opens, default 3]\n", argv[0]);
        return 2;
    }

    BackendServiceRig rig(u"anon-key-map-links"_s);
    dodor_account::serveLarge(rig.backend, kProjects, kFoldersPerProject, kNotes, linkCount);
    const nlohmann::ordered_json served = dodor_account::largeNoteLinks(kProjects, kFoldersPerProject, kNotes, linkCount);
    const QByteArray linksPath = "/rest/v1/rpc/fetch_dodor_links";
    ListServerDouble links(rig.backend, "POST", linksPath, served, ListServerWay::ignoresRange);
    // The account's own answer for the links is scripted first: the range-ignoring one answers from the start.
    rig.backend.replace("POST", linksPath, [&links](const RecordedRequest &request) { return links.answer(request); });
    // The double's own refusal would end a read that never ends; the ceiling is the bench's to report.
    links.maxAnswers = 1'000'000;
    BoardService boards(rig.service);
    DodorMapService linkService(rig.service);
    rig.service.publishSignedIn(BackendUser::fromJson(nlohmann::ordered_json{
        {"id", "2b5a1c9e-0000-4000-8000-0000000000ef"}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}));
    const std::unique_ptr<DodorMapViewModel> map(DodorMapViewModel::createOver(rig.service, boards, linkService));

    const qsizetype total = qsizetype(served.size());
    QSet<QString> servedPairs;
    for (const auto &link : served)
        servedPairs.insert(pairOf(QString::fromStdString(link["sourceEntryId"].get<std::string>()),
                                  QString::fromStdString(link["targetEntryId"].get<std::string>())));
    const qsizetype distinct = servedPairs.size();
    std::printf("heavy account: %d notes, %d projects, %lld links; fetch_dodor_links answers all of them at any range\n",
                kNotes, kProjects, qlonglong(total));
    const Read first = openTheMap(*map, links);
    print("map opened", first, total);
    bool withinBudget = sound(first, total, distinct);
    Read last = first;
    for (int open = 2; open <= opens; ++open) {
        // The links are cached for 60 s: past that, opening the map reads them again.
        rig.clock.advance(61s);
        last = openTheMap(*map, links);
        print(qPrintable(u"map opened again past the cache (%1)"_s.arg(open)), last, total);
        withinBudget = withinBudget && sound(last, total, distinct);
    }
    std::printf("map links behind a server that ignores the range: %d request(s) a read at most, %lld of %lld distinct "
                "links kept, resident %.1f MB before, %.1f MB after the first read, %.1f MB after the last of %d: %s\n",
                std::max(first.requests, last.requests), qlonglong(std::min(first.distinct, last.distinct)),
                qlonglong(distinct), first.residentBefore, first.residentRested, last.residentRested, opens,
                withinBudget ? "within" : "OVER");
    return withinBudget ? 0 : 3;
}
