/*
 * Checks a diagnostic log against real files: which fields it lets through, how a session grows
 * line by line and becomes a ZIP, and how logs are described, exported and pruned. The log hands
 * its work to a writer that runs apart from the caller, so the fixture's finish() ends a session
 * and waits for the writer before a file is judged. Other tests replace or destroy the log to see
 * a shutdown, a killed process or another size limit. Disk errors, damaged files and foreign names
 * are staged in a temporary folder.
 */
#include "../messages/JsonLiteral.h"
#include "StoredLog.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <latch>
#include <sys/resource.h>
#include <thread>

namespace corvane::test
{
namespace
{
using Event = DiagnosticLog::Event;
using EndReason = DiagnosticLog::EndReason;
using Health = DiagnosticLog::Health;

/** Cuts writes short and then fails them, as a full disk does, once a file of this process reaches the size. */
class FullDisk
{
public:
    // The limit holds for the whole process, so it reaches the log's writer too. Just the soft
    // limit is lowered; the hard one stays, or an ordinary user could not raise it again
    // afterwards.
    explicit FullDisk (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &before);
        const rlimit limit { bytes, before.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FullDisk()
    {
        // The limit is lifted before the signal gets its old handler back, so that no write in
        // between can raise a signal that ends the process.
        setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, handler);
    }

private:
    rlimit before {};
    // As a member initialiser this runs before the constructor's body, so SIGXFSZ is already
    // ignored when the limit drops. By default that signal kills the process; ignored, it leaves a
    // write that fails with an error.
    const sighandler_t handler = std::signal (SIGXFSZ, SIG_IGN);
};

struct DiagnosticLogTest : testing::Test
{
    std::uint64_t begin() { return log->beginSession (true, "1.2.3", 45); }

    void recordMetrics (std::uint64_t session, int count)
    {
        for (int i = 0; i < count; ++i)
            log->record (session, Event::metrics, makeJsonObject ({ { "packets", i } }));
    }

    // The file is asked for after the writer is done, because its name depends on the outcome: the
    // ZIP normally, the ".jsonl" if packing failed.
    juce::File finish (std::uint64_t session)
    {
        log->endSession (session, EndReason::ended);
        waitForWriter (*log);
        return log->sessionFile();
    }

    juce::File store (char digit, const juce::String& ending, double ageDays, const juce::String& text = "x")
    {
        const auto file = folder.getChildFile ("session-" + juce::String (std::string (32, digit)) + ending);
        folder.createDirectory();
        file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // Set last, since writing the text would make the file new again.
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (ageDays));
        return file;
    }

    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFiles); }
    juce::String manifest() const { return toJson (juce::JSON::parse (unzip (package, "manifest.json"))); }

    TempFolder temp;
    const juce::File folder = temp.file ("Logs"), package = temp.file ("package.zip");
    // Optional, so that a test can destroy the log or build another on the same folder. Declared
    // after the folder, it is destroyed before the folder goes.
    std::optional<DiagnosticLog> log { std::in_place, folder, DiagnosticLog::defaultMaxFileBytes };
};

TEST (DiagnosticFields, LetOnlyKnownMeasurementsFlagsAndWordsThrough)
{
    const auto allowed = json (R"({"rttMs":12.5,"peer":2,"jitterMs":null,"packets":10000000000000000,"connected":false,
        "version":"0.5.99999","direction":"in","correlation":"0123456789abcdef0123456789abcdef"})");
    EXPECT_EQ (toJson (DiagnosticLog::filterFields (with (allowed, R"({"name":"Ann"})"))), toJson (allowed));

    // Each text breaks one rule, often just beyond what was allowed above: -2e16 against 1e16, six
    // digits in the last part of a version against five, null for a flag against null for a
    // measurement.
    for (const auto* refused :
         { R"({"rttMs":"12"})", R"({"rttMs":true})", R"({"rttMs":[1]})", R"({"rttMs":-2e16})", R"({"RttMs":1})",
           R"({"connected":1})", R"({"connected":null})", R"({"source":"in"})", R"({"source":"Capture"})",
           R"({"route":"10.0.0.1"})", R"({"version":"10.0.0.1"})", R"({"version":"1..2"})", R"({"version":"1.2.3."})",
           R"({"version":"1.2.123456"})", R"({"correlation":"0123456789ABCDEF0123456789ABCDEF"})",
           R"({"sourceCommit":"abc"})", "[1]" })
        EXPECT_EQ (toJson (DiagnosticLog::filterFields (json (refused))), "{}") << refused;

    // JSON text has no way to write NaN, so this value is built directly.
    EXPECT_EQ (toJson (DiagnosticLog::filterFields (makeJsonObject ({ { "rttMs", std::nan ("") } }))), "{}");
}

TEST_F (DiagnosticLogTest, LeavesAFinishedSessionAsOneSoundZip)
{
    const auto session = begin();
    const auto openFile = log->sessionFile();
    log->record (session, Event::connection, json (R"({"stage":"connected","name":"Ann"})"));
    log->record (session, Event (9), json (R"({"source":"capture"})"));
    // A record under another session's number leaves no line: in the text below, "end" follows
    // directly after "overflow".
    log->record (session + 1, Event::marker, {});
    EXPECT_EQ (log->statusText(),
               "Corvane diagnostics schema1\nconnection={\n  \"stage\": \"connected\"\n}\naudio={\n  \"source\": "
               "\"capture\"\n}\nlatest={\n  \"source\": \"capture\"\n}\nloggerDropped=0; loggerHealth=0");

    const auto zip = finish (session);
    EXPECT_EQ (zip, openFile.withFileExtension ("zip"));
    EXPECT_EQ (filesInFolder(), 1);

    const auto text = unzip (zip, "meeting.jsonl");
    EXPECT_TRUE (text.matchesWildcard (
        R"({"schema": 1, "type": "begin", "sequence": 1, "tUs": *, "fields": {"action": "join", "version": "1.2.3", "build": 45, "os": "other", "arch": "*"}}
{"schema": 1, "type": "connection", "sequence": 2, "tUs": *, "fields": {"stage": "connected"}}
{"schema": 1, "type": "overflow", "sequence": 3, "tUs": *, "fields": {"source": "capture"}}
{"schema": 1, "type": "end", "sequence": 4, "tUs": *, "fields": {"reason": "ended", "dropped": 0, "rejected": 1}}
)",
        false))
        << text;

    const juce::int64 lastUs = parseLines (text).back()["tUs"];

    // The ".jsonl" is gone by now, as the folder holds one file, yet its old name must still lead
    // to the same description.
    for (const auto& info : { log->describeSession (zip), log->describeSession (openFile) })
        EXPECT_EQ (std::tuple (info.version, info.build, info.durationUs, info.complete),
                   std::tuple ("1.2.3", 45, lastUs, true));
}

TEST_F (DiagnosticLogTest, EndsForgottenSessionsAndLosesNoLineOfAnyThread)
{
    begin();
    const auto first = log->sessionFile().withFileExtension ("zip");
    // Beginning again ends the session still open, with the reason "left". Destroying the log ends
    // the second one with "shutdown".
    const auto session = begin();
    const auto second = log->sessionFile().withFileExtension ("zip");
    {
        // The 1800 records fit into the queue even if the writer stands still, as it takes 2048 in
        // the test of the stuck writer. The inner scope joins both threads before the log is
        // destroyed.
        const std::jthread a ([&] { recordMetrics (session, 900); }), b ([&] { recordMetrics (session, 900); });
    }
    log.reset();

    const auto records = parseLines (unzip (second, "meeting.jsonl"));
    // One begin, 2 * 900 metrics and one end. Entry 1000 having sequence 1001 shows that lines are
    // numbered in file order, whichever thread sent them.
    ASSERT_EQ (records.size(), 1802u);
    EXPECT_EQ ((int) records[1000]["sequence"], 1001);
    EXPECT_EQ (records.back()["fields"]["reason"].toString(), "shutdown");
    EXPECT_EQ (parseLines (unzip (first, "meeting.jsonl")).back()["fields"]["reason"].toString(), "left");
}

TEST_F (DiagnosticLogTest, StopsAtTheSizeLimitAndSaysSo)
{
    log.emplace (folder, 0);
    const auto session = begin();
    recordMetrics (session, 50);
    const auto zip = finish (session);

    const auto text = unzip (zip, "meeting.jsonl");
    // Even a limit of 0 leaves room for some lines, and the closing "limit" record has to fit
    // within the 1024 as well.
    EXPECT_THAT (text.length(), testing::AllOf (testing::Gt (700), testing::Le (1024)));
    EXPECT_TRUE (text.endsWith ("\"fields\": {\"reason\": \"limit\"}}\n"));
    EXPECT_EQ (log->health(), Health::sizeLimit);
    EXPECT_FALSE (log->describeSession (zip).complete);
    EXPECT_EQ (exportAndWait (*log, zip, package), "");
    EXPECT_TRUE (manifest().endsWith (R"("complete":false,"damaged":false,"truncated":true})")) << manifest();
}

TEST_F (DiagnosticLogTest, DropsRatherThanWaitsWhileTheWriterIsStuck)
{
    const auto session = begin();
    std::latch stuck (1), released (1);
    // The callback keeps the writer busy until it is released. The first latch tells when it has
    // got there; before that, the writer could still take records from the queue and none would be
    // dropped.
    log->exportSession ({}, {}, [&] (auto&) { stuck.count_down(), released.wait(); });
    stuck.wait();

    // The queue takes 2048 of these and drops 2. The export below is refused for the same reason,
    // and must be so without help from the writer.
    recordMetrics (session, 2050);
    EXPECT_TRUE (log->statusText().endsWith ("loggerDropped=2; loggerHealth=3"));
    EXPECT_EQ (exportAndWait (*log, log->sessionFile(), package), "Diagnostic queue is full");
    released.count_down();
    // The callback refers to latches that are local here, so the log is destroyed before they are.
    log.reset();
}

TEST_F (DiagnosticLogTest, KeepsFinishedLogsAndOldExportsWhenTheDiskIsFull)
{
    auto session = begin();
    recordMetrics (session, 100);
    const auto finished = finish (session);
    package.replaceWithText ("an earlier export");

    juce::String exportError;
    juce::File cutShort, unpacked;
    Health afterWriting {}, afterPacking {};
    {
        // Inside these scopes results are just collected. They are judged later, because the limit
        // would also hit a file that the test's own output is written to.
        const FullDisk fullDisk (1000);
        exportError = exportAndWait (*log, finished, package);
        session = begin();
        recordMetrics (session, 100);
        cutShort = finish (session);
        afterWriting = log->health();
    }
    {
        // Room for a begin and an end line, though not for the ZIP made of them. The session then
        // stays as a complete ".jsonl".
        const FullDisk roomForTheLinesButNotTheirZip (350);
        unpacked = finish (begin());
        afterPacking = log->health();
    }

    EXPECT_EQ (exportError, "Export disk error");
    EXPECT_EQ (package.loadFileAsString(), "an earlier export");
    EXPECT_EQ (std::tuple (afterWriting, afterPacking), std::tuple (Health::failure, Health::failure));
    EXPECT_EQ (parseLines (unzip (finished, "meeting.jsonl")).size(), 102u);
    EXPECT_FALSE (log->describeSession (cutShort).complete);
    EXPECT_TRUE (unpacked.hasFileExtension ("jsonl") && log->describeSession (unpacked).complete);
    // The finished ZIP, the one cut short and the unpacked one; the package lies outside this
    // folder.
    EXPECT_EQ (filesInFolder(), 3) << "no temporary file stays";
}

TEST_F (DiagnosticLogTest, HasAMarkerOnDiskWhenTheProcessIsKilled)
{
    // A forked child has no copy of the parent's other threads, so the log must not be running at
    // the fork. The child builds its own.
    log.reset();

    const auto recordAndDie = [&]
    {
        log.emplace (folder, DiagnosticLog::defaultMaxFileBytes);
        log->record (begin(), Event::marker, json (R"({"marker":7})"));
        const bool written = waitUntil ([&] { return log->sessionFile().loadFileAsString().contains ("marker"); });
        // SIGKILL leaves no chance to tidy up or flush. If the marker did not reach the disk in
        // time, the other signal makes the expectation fail.
        std::raise (written ? SIGKILL : SIGABRT);
    };

    GTEST_FLAG_SET (death_test_style, "fast"); // the child has to use this very folder
    EXPECT_EXIT (recordAndDie(), testing::KilledBySignal (SIGKILL), "");

    log.emplace (folder, DiagnosticLog::defaultMaxFileBytes);
    const auto orphan = log->sessions()[0];
    // A whole session runs in the new log first, to show that its housekeeping leaves the orphan
    // alone. The orphan's two rows are begin and marker; without an end it is not complete.
    finish (begin());
    EXPECT_EQ (log->describeSession (orphan).version, "1.2.3");
    EXPECT_EQ (exportAndWait (*log, orphan, package), "");
    EXPECT_EQ (manifest(), R"({"schema":1,"rows":2,"complete":false,"damaged":false,"truncated":false})");
}

TEST_F (DiagnosticLogTest, JudgesALongFileByItsLastWholeLines)
{
    // An end record padded to fill the whole 16 KiB that are read from the end of a file.
    const std::string end =
        R"({"schema": 1, "type": "end", "sequence": 9, "tUs": 5000000, "fields": {"reason": "ended"})";
    // The spaces go before the last brace, where JSON allows them. The brace and the line end are
    // the 2 that are subtracted, so the sum is 16384 whatever the length of the record.
    const auto padded = end + std::string (16384 - end.size() - 2, ' ') + "}\n";
    ASSERT_EQ (padded.size(), 16384u);

    const auto exact = store ('e', ".jsonl", 0, padded), longer = store ('f', ".jsonl", 0, "\n" + padded);

    const auto info = log->describeSession (exact);
    EXPECT_EQ (std::tuple (info.durationUs, info.complete), std::tuple (5'000'000, true));

    // One byte more, and the same line may be the end of a longer one that began before what was read.
    const auto cut = log->describeSession (longer);
    EXPECT_EQ (std::tuple (cut.durationUs, cut.complete), std::tuple (0, false));
}

TEST_F (DiagnosticLogTest, ExportsWhatCanBeReadOfADamagedFileFilteredOnceMore)
{
    const auto line = [] (const juce::String& type, const juce::String& fields)
    { return R"({"schema":1,"type":")" + type + R"(","sequence":77,"tUs":2500000,"fields":)" + fields + "}\n"; };

    // Ten lines, of which six reach the package. They all claim sequence 77 and are numbered anew,
    // so the last one is 6.
    const auto file = store ('a', ".jsonl", 0,
                             line ("metrics", R"({"rttMs":41.257,"captureDrops":3,"name":"Ann"})") + "{broken\n"
                                 + line ("Ann", "{}") + line ("metrics", "{" + std::string (17000, ' ') + "}")
                                 + line ("metrics", R"({"rttMs":9,"captureDrops":4,"playoutDrops":1})")
                                 + line ("http", R"({"httpStatus":204})") + line ("http", R"({"httpStatus":503})")
                                 + line ("http", "{}") + line ("end", "{}") + line ("end", "{}").trimEnd());

    EXPECT_FALSE (log->describeSession (file).complete);
    EXPECT_EQ (log->describeSession (file).durationUs, 2'500'000);
    ASSERT_EQ (exportAndWait (*log, file, package), "");

    const auto text = unzip (package, "meeting.jsonl");
    EXPECT_FALSE (text.contains ("Ann"));
    EXPECT_EQ ((int) parseLines (text).back()["sequence"], 6);
    EXPECT_EQ (manifest(), R"({"schema":1,"rows":6,"complete":false,"damaged":true,"truncated":false})");
    // Drops are added up, 3 + 4 = 7, while the round trip is the maximum, 41.257 rounded to 41.26.
    // Two of the three http rows count as errors, 204 being a success.
    EXPECT_EQ (unzip (package, "summary.txt"),
               "Corvane anonymous diagnostic log\nrows=6\ncomplete=false\ndurationSeconds=2.50\nmaxRttMs=41.26\n"
               "httpErrors=2\ncaptureDrops=7\nplayoutDrops=1\n"
               "These are measurements; network cause requires analysis of both clients.\n");
}

TEST_F (DiagnosticLogTest, NeverPassesOffADamagedZipAsComplete)
{
    const auto session = begin();
    recordMetrics (session, 5);
    const auto zip = finish (session);
    ASSERT_EQ (exportAndWait (*log, zip, package), "");
    ASSERT_TRUE (manifest().contains (R"("complete":true)"));

    juce::MemoryBlock whole;
    zip.loadFileAsData (whole);

    for (std::size_t at = 0; at < whole.getSize(); at += 16)
    {
        // Each round damages a fresh copy in one block of 16 bytes, so damage does not add up. The
        // end is clamped because the last block may be shorter.
        auto bytes = whole;
        std::fill (bytes.begin() + at, bytes.begin() + std::min (at + 16, bytes.getSize()), '\xff');
        zip.replaceWithData (bytes.getData(), bytes.getSize());
        // The description is not looked at: whatever the bytes are, the call just has to return.
        log->describeSession (zip);

        if (exportAndWait (*log, zip, package).isEmpty())
        {
            // The session has 1 + 5 + 1 = 7 rows. Damage may go unnoticed where it costs no row;
            // otherwise the export must fail or say that it is incomplete.
            EXPECT_TRUE (manifest().contains (R"("rows":7)") || manifest().contains (R"("complete":false)")) << at;
        }
    }

    // A ZIP keeps its directory at the end, so half a file has lost it and is refused outright.
    zip.replaceWithData (whole.getData(), whole.getSize() / 2);
    EXPECT_EQ (exportAndWait (*log, zip, package), "Invalid diagnostic archive");
    EXPECT_FALSE (log->describeSession (zip).complete);
}

TEST_F (DiagnosticLogTest, TouchesOnlyFilesThatItNamedItself)
{
    const auto foreign = temp.file ("foreign.zip");
    foreign.replaceWithText ("not ours");
    // The two ages lie either side of 14 days: the first file is pruned and the second stays in
    // the list below.
    const auto old = store ('1', ".zip", 14.1), recent = store ('2', ".jsonl", 13.9),
               copy = store ('3', " (keep).zip", 99);
    const auto link = folder.getChildFile ("session-" + std::string (32, '4') + ".zip");
    foreign.createSymbolicLink (link, true);

    begin();
    const auto open = log->sessionFile();

    for (const auto& file : { open, copy, link, foreign })
        log->remove (file);

    // Each pair has one thing wrong: a link or a foreign file as source, then as destination a
    // link, a name belonging to a session, or an ending other than ".zip".
    for (const auto& [source, destination] :
         { std::pair (link, package), std::pair (foreign, package), std::pair (open, link), std::pair (open, old),
           std::pair (open, temp.file ("package.txt")) })
        EXPECT_EQ (exportAndWait (*log, source, destination), "Invalid diagnostic file or ZIP destination");

    EXPECT_EQ (log->sessions(), juce::Array<juce::File> (open, recent));
    EXPECT_TRUE (copy.exists() && link.exists() && foreign.exists());

    // The counterpart to the refusals: a proper session file can be removed, and even the session
    // still open can be exported.
    log->remove (recent);
    EXPECT_EQ (exportAndWait (*log, open, package), "");
    EXPECT_FALSE (recent.exists());
}

TEST_F (DiagnosticLogTest, PrunesOnlyNamesThatMatchASessionWhole)
{
    const auto id = [] (char digit, int digits = 32)
    { return juce::String (std::string ((std::size_t) digits, digit)); };
    const auto stale = [&] (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (99));
        return file;
    };

    std::vector<juce::File> foreign;

    // Each name misses the pattern in one way: a digit too few or too many, a capital or
    // non-hexadecimal digit, something before or after, or a subfolder. At 99 days, any that
    // matched would be pruned.
    for (const auto& name :
         { "session-" + id ('1', 31) + ".zip", "session-" + id ('2', 33) + ".zip", "session-" + id ('A') + ".zip",
           "session-" + id ('g') + ".zip", "Session-" + id ('3') + ".zip", "my session-" + id ('4') + ".zip",
           "session-" + id ('5') + " (keep).zip", "session-" + id ('6') + ".zip.bak",
           "session-" + id ('7') + ".jsonl.zip", "session-" + id ('8') + ".json",
           "session-" + id ('9') + "-" + id ('9') + ".zip", "kept/session-" + id ('0') + ".zip" })
        foreign.push_back (stale (folder.getChildFile (name)));

    // The case of the ending does not matter, unlike that of "Session-" above, so these two must
    // go.
    const auto ours = { stale (folder.getChildFile ("session-" + id ('c') + ".ZIP")),
                        stale (folder.getChildFile ("session-" + id ('d') + ".Jsonl")) };

    const auto latest = finish (begin());

    for (const auto& file : foreign)
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName();

    for (const auto& file : ours)
        EXPECT_FALSE (file.exists()) << file.getFileName();

    EXPECT_EQ (log->sessions(), juce::Array<juce::File> (latest));
}

TEST_F (DiagnosticLogTest, PrunesTheOldestWhileTheFolderExceedsOneGibibyte)
{
    std::vector<juce::File> files;

    for (const auto age : { 1, 2, 3, 4 })
    {
        const auto file = files.emplace_back (store ((char) ('0' + age), ".zip", age));
        const auto modified = file.getLastModificationTime();
        std::filesystem::resize_file (file.getFullPathName().toStdString(), 400 << 20); // sparse
        // Resizing touches the modification time, which decides the order of pruning, so the old
        // one is put back.
        file.setLastModificationTime (modified);
    }

    const auto latest = finish (begin());
    // Three files of 400 MiB make 1200 and exceed the 1024 of a gibibyte; two make 800 and leave
    // room for the new log. The files of 3 and 4 days go, although age alone would have spared
    // them.
    EXPECT_EQ (log->sessions(), juce::Array<juce::File> (latest, files[0], files[1]));
}

TEST_F (DiagnosticLogTest, WritesNothingThroughALinkedFolder)
{
    temp.file ("elsewhere").createDirectory();
    temp.file ("elsewhere").createSymbolicLink (folder, true);
    finish (begin());

    EXPECT_EQ (log->health(), Health::failure);
    // Counting through the link looks into the other folder, so 0 shows that nothing was written
    // there either.
    EXPECT_EQ (filesInFolder(), 0);
}
} // namespace
} // namespace corvane::test
