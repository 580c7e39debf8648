#include "Scan.h"

#include "Decoder.h"
#include "Description.h"
#include "EmbeddedRules.h"
#include "Evidence.h"
#include "Failure.h"
#include "FileNames.h"
#include "Md5.h"
#include "MemoryBudget.h"
#include "PathText.h"
#include "ResultDb.h"
#include "ResultsSchema.h"
#include "RuleSet.h"
#include "ScanLock.h"
#include "ScanQueue.h"
#include "TrustList.h"
#include "Walker.h"
#include "analysis/Analysis.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <yara.h>

namespace {

// How often detections are committed; the front end polls every 300 ms.
constexpr auto kCommitInterval = std::chrono::milliseconds(100);
// Detections are committed as they come, but in batches no closer than this.
constexpr auto kMinCommitGap = std::chrono::milliseconds(20);
constexpr int kMaxDecodeDepth = 5;
// Everything decoded from one file, all layers and candidates together.
constexpr size_t kMaxDecodedPerFile = 32 * 1024 * 1024;
// Read buffers and decoded text of all workers together.
constexpr size_t kEngineMemory = 128 * 1024 * 1024;
// A worker keeps a read buffer up to this size for the next file.
constexpr size_t kKeptBuffer = 1024 * 1024;
constexpr int kScanTimeoutSeconds = 60;
// The head of a layer the analysis step reads, and what it may cost per byte of it (measured:
// about 20 bytes of tokens and values per byte of dense code).
constexpr size_t kMaxAnalysedBytes = 2 * 1024 * 1024;
constexpr size_t kAnalysisCostPerByte = 24;

void warn(const std::string& text)
{
    std::fprintf(stderr, "zv: %s\n", text.c_str());
}

// Where the text being scanned came from, for the evidence of a match in it.
struct LayerView
{
    const std::string* bytes = nullptr; // the text scanned
    const std::string* file = nullptr;  // the file's bytes as read
    bool isFile = false;                // the text is the file itself
    size_t fileLine = 0;                // the line in the file where the text's source starts; 0 unknown
    std::string chain;                  // how the text was made from the file
};

// The evidence of a match at offset (npos: the match has no place, such as a finding of the
// analysis). A decoded text counts lines from where its literal starts in the file; a text made
// from the whole file (normalised, pieces joined) looks for the matched bytes in the file, and
// failing that counts lines within itself and says so in the chain.
void describe(const LayerView& view, size_t offset, size_t length, size_t& line, std::string& excerpt,
              std::string& chain)
{
    line = view.fileLine;
    excerpt.clear();
    chain = view.chain;
    if (!view.bytes || offset >= view.bytes->size())
        return;
    const std::string& text = *view.bytes;
    length = std::min(length, text.size() - offset);
    if (view.isFile) {
        line = Evidence::lineAt(text.data(), text.size(), offset);
        excerpt = Evidence::excerpt(text.data(), text.size(), offset, length);
        return;
    }
    excerpt = Evidence::excerpt(text.data(), text.size(), offset, length);
    if (line > 0)
        return;
    const std::string& file = *view.file;
    if (length >= 4) {
        if (const void* at = memmem(file.data(), file.size(), text.data() + offset, length)) {
            const size_t inFile = size_t(static_cast<const char*>(at) - file.data());
            line = Evidence::lineAt(file.data(), file.size(), inFile);
            excerpt = Evidence::excerpt(file.data(), file.size(), inFile, length);
            chain.clear(); // the matched text stands in the file as it is
            return;
        }
    }
    line = Evidence::lineAt(text.data(), text.size(), offset);
    chain += std::string(chain.empty() ? "" : " ") + Evidence::kLineInLayer;
}

// The strongest rule that matched one file (over all its decoded layers).
struct Verdict
{
    bool found = false;
    bool confirmed = false;
    int score = 0;
    std::string type, advice, rule;
    size_t line = 0;
    std::string excerpt, chain;
    bool hint = false;               // the current layer holds something worth decoding
    const LayerView* view = nullptr; // the layer being scanned
    // What the engine's rule found in the current layer for the analysis step.
    Analysis::Marks marks = Analysis::Marks::Unknown;

    bool weakerThan(bool otherConfirmed, int otherScore) const
    {
        if (!found)
            return true;
        if (confirmed != otherConfirmed)
            return otherConfirmed;
        return otherScore > score;
    }

    // Keeps the stronger of what we have and this match.
    void offer(bool isConfirmed, int withScore, const std::string& withType, const std::string& withAdvice,
               const std::string& byRule, size_t offset = std::string::npos, size_t length = 0)
    {
        if (!weakerThan(isConfirmed, withScore))
            return;
        found = true;
        confirmed = isConfirmed;
        score = withScore;
        type = withType;
        advice = withAdvice;
        rule = byRule;
        if (view)
            describe(*view, offset, length, line, excerpt, chain);
    }
};

int onScanMessage(YR_SCAN_CONTEXT* context, int message, void* data, void* user)
{
    if (message != CALLBACK_MSG_RULE_MATCHING)
        return CALLBACK_CONTINUE;
    auto* rule = static_cast<YR_RULE*>(data);
    auto* verdict = static_cast<Verdict*>(user);
    if (std::strcmp(rule->identifier, kAnalysisMarksRule) == 0 &&
        std::strcmp(rule->ns->name, kEngineNamespace) == 0) {
        verdict->marks = Analysis::Marks::Found;
        return CALLBACK_CONTINUE;
    }
    const char* type = nullptr;
    const char* advice = nullptr;
    const char* level = nullptr;
    int score = 0;
    const YR_META* meta;
    yr_rule_metas_foreach(rule, meta)
    {
        if (std::strcmp(meta->identifier, "type") == 0 && meta->type == META_TYPE_STRING)
            type = meta->string;
        else if (std::strcmp(meta->identifier, "advice") == 0 && meta->type == META_TYPE_STRING)
            advice = meta->string;
        else if (std::strcmp(meta->identifier, "level") == 0 && meta->type == META_TYPE_STRING)
            level = meta->string;
        else if (std::strcmp(meta->identifier, "score") == 0 && meta->type == META_TYPE_INTEGER)
            score = int(meta->integer);
    }
    if (level && std::strcmp(level, "hint") == 0) {
        verdict->hint = true;
        return CALLBACK_CONTINUE;
    }
    if (!type || !advice)
        return CALLBACK_CONTINUE; // a helper rule, not a detection
    const bool confirmed = level && std::strcmp(level, "confirmed") == 0;
    if (!verdict->weakerThan(confirmed, score))
        return CALLBACK_CONTINUE;
    // The evidence: the first match of the rule's own strings (a rule made of conditions alone
    // has none).
    size_t offset = std::string::npos, length = 0;
    const YR_STRING* string;
    yr_rule_strings_foreach(rule, string)
    {
        const YR_MATCH* match;
        yr_string_matches_foreach(context, string, match)
        {
            const auto at = size_t(match->base + match->offset);
            if (at < offset) {
                offset = at;
                length = size_t(match->match_length);
            }
        }
    }
    verdict->offer(confirmed, score, type, advice, rule->identifier, offset, length);
    return CALLBACK_CONTINUE;
}

class Worker
{
public:
    Worker(const RuleSet& rules, bool deep, std::uint64_t maxSize, MemoryBudget::Pool& pool,
           const std::unordered_set<std::string>& trusted)
        : m_deep(deep), m_maxSize(maxSize), m_pool(pool), m_budget(kMaxDecodedPerFile, &pool),
          m_trusted(trusted)
    {
        m_allScanner = makeScanner(rules.rules());
        try {
            m_phpScanner = makeScanner(rules.phpRules());
        } catch (...) {
            yr_scanner_destroy(m_allScanner);
            throw;
        }
    }
    ~Worker()
    {
        yr_scanner_destroy(m_phpScanner);
        yr_scanner_destroy(m_allScanner);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Scans one file; returns true and fills d when it is a detection. The
    // file is opened once: the scan and the MD5 read the same descriptor.
    bool scanFile(const WalkEntry& entry, Detection& d)
    {
        const std::string& path = entry.path;
        const int fd = Walker::openEntry(entry);
        if (fd < 0) {
            if (errno == ELOOP)
                warn("replaced by a link since the walk, skipped: " + path);
            else if (errno != ENOENT)
                warn("cannot read " + path + ": " + std::strerror(errno));
            return false;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || Walker::isSystemFile(fd)) {
            close(fd);
            return false;
        }
        // What is read is bounded by the size the file has now: a file that
        // grows while we read it cannot keep us reading.
        const std::uint64_t size = std::uint64_t(st.st_size);
        const size_t limit = size_t(std::min<std::uint64_t>(size, m_maxSize));
        const size_t reserved = m_pool.acquire(limit + 1);
        bool found = false;
        if (readFile(fd, path, limit)) {
            m_verdict = Verdict();
            m_language = Analysis::languageOf(path, m_buffer);
            m_scanner = isPlainPhp(m_language, m_buffer) ? m_phpScanner : m_allScanner;
            LayerView view;
            view.bytes = view.file = &m_buffer;
            view.isFile = true;
            m_verdict.view = &view;
            scanLayer(m_buffer, 0);
            analyseLayer(m_buffer, 0);
            if (m_deep)
                decodeLayers(m_buffer, 1, view);
            m_verdict.view = nullptr;
            m_budget.reset();
            found = m_verdict.found;
            if (found) {
                d.confirmed = m_verdict.confirmed;
                d.md5 = md5Of(fd, size);
                // Trust is bound to content: the same bytes stay quiet, a changed file is new.
                found = m_trusted.count(d.md5) == 0;
            }
            if (found) {
                d.rawPath = path;
                d.filepath = PathText::display(path);
                d.description = Description::write(m_verdict.confirmed, m_verdict.type, m_verdict.advice);
                d.rule = m_verdict.rule;
                d.line = m_verdict.line;
                d.excerpt = m_verdict.excerpt;
                d.chain = m_verdict.chain;
            }
        }
        close(fd);
        if (m_buffer.capacity() > kKeptBuffer)
            std::string().swap(m_buffer);
        m_pool.give(reserved);
        return found;
    }

private:
    YR_SCANNER* makeScanner(YR_RULES* rules)
    {
        YR_SCANNER* scanner = nullptr;
        if (yr_scanner_create(rules, &scanner) != ERROR_SUCCESS)
            throw Failure(ExitCode::Rules, "libyara scanner");
        yr_scanner_set_callback(scanner, onScanMessage, &m_verdict);
        // The bytes are our own buffers, never a mapped file that could shrink under the scan, so
        // libyara's SIGSEGV/SIGBUS guard (a dozen signal calls per scan) has nothing to catch.
        yr_scanner_set_flags(scanner, SCAN_FLAGS_FAST_MODE | SCAN_FLAGS_NO_TRYCATCH);
        yr_scanner_set_timeout(scanner, kScanTimeoutSeconds);
        return scanner;
    }

    // A PHP page that opens PHP code and holds no trace of another
    // language's code (an ASP or JSP block, a CFML tag, a script with its #!
    // line) can only be matched by the PHP rules, so it skips the others.
    static bool isPlainPhp(Analysis::Language language, const std::string& bytes)
    {
        if (language != Analysis::Language::Php)
            return false;
        const char* d = bytes.data();
        const char* end = d + bytes.size();
        // memchr for the rare '#' is several times quicker than memmem here.
        for (auto* p = static_cast<const char*>(std::memchr(d, '#', bytes.size())); p && p + 1 < end;
             p = static_cast<const char*>(std::memchr(p + 1, '#', size_t(end - p - 1))))
            if (p[1] == '!')
                return false;
        // One pass over the tags: "<?" alone may open an XML page of another
        // language, so PHP code must open with "<?php" or "<?=".
        bool opens = false;
        for (auto* p = static_cast<const char*>(std::memchr(d, '<', bytes.size())); p;
             p = static_cast<const char*>(std::memchr(p + 1, '<', size_t(end - p - 1)))) {
            const size_t left = size_t(end - p);
            auto at = [p, left](const char* tag) {
                const size_t m = std::strlen(tag);
                return left >= m && strncasecmp(p, tag, m) == 0;
            };
            if (at("<%") || at("<cf") || at("<jsp:"))
                return false;
            if (at("<script")) {
                const size_t span = std::min<size_t>(left, 256);
                const auto* close = static_cast<const char*>(std::memchr(p, '>', span));
                const size_t head = close ? size_t(close - p) : span;
                for (size_t k = 7; k + 5 <= head; ++k)
                    if (strncasecmp(p + k, "runat", 5) == 0)
                        return false;
            }
            opens = opens || at("<?php") || at("<?=");
        }
        return opens;
    }

    bool readFile(int fd, const std::string& path, size_t limit)
    {
        m_buffer.clear();
        m_buffer.reserve(limit + 1);
        char chunk[65536];
        m_eof = false;
        while (m_buffer.size() < limit) {
            const ssize_t n = read(fd, chunk, std::min(sizeof chunk, limit - m_buffer.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                warn("cannot read " + path + ": " + std::strerror(errno));
                return false;
            }
            if (n == 0) {
                m_eof = true; // shrank since fstat
                break;
            }
            m_buffer.append(chunk, size_t(n));
        }
        return true;
    }

    // The MD5 of the whole file when it is at most kHashMaxSize; of a larger
    // one (a sparse or endless file would stall the scan) the MD5 of its
    // first kHashMaxSize bytes, marked with "+" and the file's size.
    std::string md5Of(int fd, std::uint64_t size) const
    {
        Md5 hash;
        hash.add(m_buffer.data(), m_buffer.size());
        std::uint64_t hashed = m_buffer.size();
        bool eof = m_eof;
        const std::uint64_t end = std::min<std::uint64_t>(size, kHashMaxSize);
        char chunk[65536];
        while (!eof && hashed < end) {
            const ssize_t n =
                pread(fd, chunk, size_t(std::min<std::uint64_t>(sizeof chunk, end - hashed)), off_t(hashed));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                eof = n == 0;
                if (n < 0)
                    break;
                continue;
            }
            hash.add(chunk, size_t(n));
            hashed += std::uint64_t(n);
        }
        std::string hex = hash.hex();
        if (!eof && hashed < size)
            hex += "+" + std::to_string(size);
        return hex;
    }

    void scanLayer(const std::string& bytes, int depth)
    {
        m_verdict.hint = false;
        m_verdict.marks = Analysis::Marks::Absent; // unless the engine's rule matches
        const int rc =
            yr_scanner_scan_mem(m_scanner, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (rc == ERROR_SCAN_TIMEOUT)
            warn("rule scan timed out at layer " + std::to_string(depth));
        if (rc != ERROR_SUCCESS)
            m_verdict.marks = Analysis::Marks::Unknown; // the analysis looks for itself
    }

    // The normaliser's text is scanned by the rules like any other layer, and
    // the source-to-sink findings count like rules. Files of no script
    // language are left to the rules alone.
    void analyseLayer(const std::string& bytes, int depth)
    {
        if (m_language == Analysis::Language::Unknown)
            return;
        const bool hint = m_verdict.hint;
        // The analysis holds tokens and folded values worth many times its text: it sees at
        // most the head of a layer (every known shell fits, padding lies behind), and it waits
        // for room in the engine's memory like a read buffer does.
        const size_t analysed = std::min(bytes.size(), kMaxAnalysedBytes);
        const size_t reserved = m_pool.acquire(analysed * kAnalysisCostPerByte);
        // The rules have just scanned these bytes (all of them, so what they
        // missed is not in the head either).
        Analysis::Result result =
            Analysis::analyse(m_language, analysed == bytes.size() ? bytes : bytes.substr(0, analysed),
                              depth > 0, m_verdict.marks);
        m_pool.give(reserved);
        for (const Analysis::Finding& f : result.findings)
            m_verdict.offer(f.confirmed, f.score, f.type, f.advice, f.rule, f.offset, f.length);
        if (!result.normalised.empty() && result.normalised != bytes) {
            const LayerView* outer = m_verdict.view;
            LayerView view = *outer;
            view.bytes = &result.normalised;
            view.isFile = false;
            view.chain = Evidence::chain({outer->chain, "normalised"});
            m_verdict.view = &view;
            scanLayer(result.normalised, depth);
            m_verdict.view = outer;
        }
        m_verdict.hint = m_verdict.hint || hint;
    }

    void decodeLayers(const std::string& bytes, int depth, const LayerView& parent)
    {
        if (depth > kMaxDecodeDepth || !m_verdict.hint || m_budget.spent())
            return;
        const unsigned options = depth > 1 ? Decoder::DecodedLayer : Decoder::FileText;
        Decoder::Limits limits;
        limits.budget = &m_budget;
        // What a layer decodes to may be of any language.
        m_scanner = m_allScanner;
        for (const Decoder::Layer& layer : Decoder::decode(bytes, limits, options)) {
            LayerView view;
            view.bytes = &layer.text;
            view.file = parent.file;
            view.chain = Evidence::chain({parent.chain, layer.how});
            // Lines count in the file: from where the outermost literal starts.
            view.fileLine = parent.isFile && layer.origin != std::string::npos
                                ? Evidence::lineAt(bytes.data(), bytes.size(), layer.origin)
                                : parent.fileLine;
            m_verdict.view = &view;
            scanLayer(layer.text, depth);
            analyseLayer(layer.text, depth);
            decodeLayers(layer.text, depth + 1, view);
        }
        m_verdict.view = &parent;
    }

    YR_SCANNER* m_allScanner = nullptr;
    YR_SCANNER* m_phpScanner = nullptr;
    YR_SCANNER* m_scanner = nullptr; // the one for the current layer
    bool m_deep;
    std::uint64_t m_maxSize;
    MemoryBudget::Pool& m_pool;
    MemoryBudget m_budget;
    bool m_eof = false;
    Analysis::Language m_language = Analysis::Language::Unknown;
    Verdict m_verdict;
    std::string m_buffer;
    const std::unordered_set<std::string>& m_trusted;
};

// The engine's own results file (with its journal and lock) holds excerpts of what it found; a
// scan of the folder it lies in must not find them there.
class OwnResults
{
public:
    explicit OwnResults(const std::string& databasePath)
    {
        const size_t slash = databasePath.rfind('/');
        m_name = slash == std::string::npos ? databasePath : databasePath.substr(slash + 1);
        m_folder =
            realFolder(slash == std::string::npos ? std::string(".") : databasePath.substr(0, slash + 1));
    }

    // Whether path names data.db, data.db-wal, data.db.lock and the like in the results' folder.
    bool holds(const std::string& path) const
    {
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (m_folder.empty() || name.compare(0, m_name.size(), m_name) != 0)
            return false;
        const std::string rest = name.substr(m_name.size());
        if (!rest.empty() && rest != FileNames::kScanLockSuffix && rest != "-wal" && rest != "-shm" &&
            rest != "-journal")
            return false;
        return realFolder(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1)) ==
               m_folder;
    }

private:
    static std::string realFolder(const std::string& folder)
    {
        char* real = realpath(folder.c_str(), nullptr);
        if (!real)
            return std::string();
        std::string text(real);
        std::free(real);
        return text;
    }

    std::string m_name;
    std::string m_folder;
};

// The md5hash values of the trust list; an unreadable list trusts nothing (and says so), so a
// damaged list can only make the scan report more.
std::unordered_set<std::string> trustedHashes(const std::string& file)
{
    std::unordered_set<std::string> hashes;
    if (file.empty())
        return hashes;
    std::vector<TrustList::Entry> entries;
    std::string error;
    if (!TrustList::read(file, entries, &error))
        warn("trust list not read, nothing is trusted: " + error);
    for (const TrustList::Entry& e : entries)
        hashes.insert(e.md5);
    return hashes;
}

std::string nowText()
{
    const std::time_t t = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return text;
}

// The targets made absolute. One target that exists is enough to start; the walk looks at the
// others while the first are scanned. None that exists is a scan of nothing, which must not
// wipe the last results.
std::vector<std::string> targetsToScan(const ScanOptions& options)
{
    std::vector<std::string> targets;
    targets.reserve(options.targets.size());
    for (const std::string& given : options.targets)
        targets.push_back(PathText::absoluteTarget(given));
    size_t firstFound = 0;
    for (struct stat st; firstFound < targets.size() && stat(targets[firstFound].c_str(), &st) != 0;)
        ++firstFound;
    if (firstFound == targets.size()) {
        std::string missing;
        for (const std::string& given : options.targets) {
            warn("target does not exist: " + given);
            missing += (missing.empty() ? "" : ", ") + given;
        }
        throw Failure(ExitCode::NoTarget, missing);
    }
    return targets;
}

// The targets that exist, one per line as the results show them; the others are warned of.
std::string existingTargets(const ScanOptions& options, const std::vector<std::string>& targets,
                            const std::vector<bool>& found)
{
    std::string text;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (found[i])
            text += (text.empty() ? "" : "\n") + PathText::display(targets[i]);
        else
            warn("target does not exist: " + options.targets[i]);
    }
    return text;
}

// The walker thread: feeds the workers as it goes and counts the files, so the percentage
// starts once it has counted everything and stays honest.
void walk(const ScanOptions& options, const std::vector<std::string>& targets, const OwnResults& ownResults,
          ScanQueue& queue)
{
    struct WalkStopped
    {
    };
    size_t unreadable = 0;
    try {
        Walker walker(WalkOptions{options.deep}, warn, [&](WalkEntry&& entry) {
            if (!ownResults.holds(entry.path) && !queue.push(std::move(entry)))
                throw WalkStopped();
        });
        for (const std::string& folder : options.excludedFolders)
            walker.exclude(folder);
        walker.add(targets, [&](const std::vector<bool>& found) {
            queue.targetsChecked(existingTargets(options, targets, found));
        });
        unreadable = walker.unreadableFolders();
    } catch (const WalkStopped&) {
    } catch (const std::exception& e) {
        queue.fail(e.what());
    }
    queue.walkOver(unreadable);
    queue.threadFinished();
}

// A worker thread: scans the walk's entries until there are no more or the scan stops.
void scanFiles(const ScanOptions& options, const RuleSet& rules, MemoryBudget::Pool& pool,
               const std::unordered_set<std::string>& trusted, ScanQueue& queue)
{
    try {
        Worker worker(rules, options.deep, options.deep ? kDeepScanMaxSize : kScanMaxSize, pool, trusted);
        while (std::optional<WalkEntry> entry = queue.next()) {
            Detection d;
            queue.fileScanned(worker.scanFile(*entry, d) ? &d : nullptr);
        }
    } catch (const std::exception& e) {
        queue.fail(e.what());
    }
    queue.threadFinished();
}

unsigned workerCount(const ScanOptions& options)
{
    const unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency();
    return std::max(1u, std::min<unsigned>(threads, 32));
}

// The rows that say what this scan is: when it started, its mode, and the targets that exist.
void writeStart(ResultDb& db, const ScanOptions& options, ScanQueue& queue)
{
    db.setInfo(ResultsSchema::kStarted, nowText());
    db.setInfo(ResultsSchema::kMode, options.deep ? ResultsSchema::kModeDeepScan : ResultsSchema::kModeScan);
    // Written once the walk has looked at every target (before it walks their folders).
    if (const std::optional<std::string> targetText = queue.waitForTargets())
        db.setInfo(ResultsSchema::kTargets, *targetText);
}

// The calling thread until every other has finished: commits the detections as they come, in
// batches no closer than kMinCommitGap, and shows the percentage once the walk has counted the files.
void commitUntilDone(ResultDb& db, ScanQueue& queue, const std::function<void(int)>& progress)
{
    auto lastCommit = std::chrono::steady_clock::now() - kMinCommitGap;
    bool counted = false;
    int shown = -1;
    for (;;) {
        // Wake for a detection (shown within kMinCommitGap) or for progress.
        const bool finished = queue.waitForNews(kCommitInterval);
        const auto since = std::chrono::steady_clock::now() - lastCommit;
        if (!finished && since < kMinCommitGap)
            std::this_thread::sleep_for(kMinCommitGap - since); // gather a batch
        const ScanQueue::Batch batch = queue.takeBatch();
        if (!batch.detections.empty()) {
            db.add(batch.detections);
            lastCommit = std::chrono::steady_clock::now();
        }
        if (batch.walked && !counted) {
            counted = true;
            db.setInfo(ResultsSchema::kFiles, std::to_string(batch.total));
            db.setInfo(ResultsSchema::kUnreadable, std::to_string(batch.unreadable));
            shown = 0;
            progress(0);
        }
        if (counted && batch.total > 0) {
            const int percent = int(std::min<size_t>(99, batch.done * 100 / batch.total));
            if (percent > shown) {
                shown = percent;
                progress(percent);
            }
        }
        if (batch.finished) // nothing can come after the batch taken
            break;
    }
}

} // namespace

void runScan(const ScanOptions& options, const std::function<void(int)>& progress)
{
    // Held until the end: a second scan in this directory must neither
    // replace data.db under this one nor be replaced.
    const ScanLock lock(options.databasePath);
    const std::vector<std::string> targets = targetsToScan(options);

    // What the threads share; the rules and the trust list are made while the walk is under way.
    ScanQueue queue;
    const OwnResults ownResults(options.databasePath);
    std::optional<RuleSet> rules;
    std::unordered_set<std::string> trusted;
    std::optional<ResultDb> db;
    MemoryBudget::Pool pool(kEngineMemory);
    std::vector<std::thread> threads;
    const auto joinAll = [&threads] {
        for (std::thread& t : threads)
            t.join();
    };
    // The walk starts first, the rules load while it runs, then the workers start and data.db is
    // made while they take their first files.
    queue.threadStarted();
    threads.emplace_back(walk, std::cref(options), std::cref(targets), std::cref(ownResults),
                         std::ref(queue));
    try {
        rules.emplace();
        trusted = trustedHashes(options.trustFile);
        for (unsigned t = workerCount(options); t > 0; --t) {
            queue.threadStarted();
            threads.emplace_back(scanFiles, std::cref(options), std::cref(*rules), std::ref(pool),
                                 std::cref(trusted), std::ref(queue));
        }
        db.emplace(options.databasePath);
        writeStart(*db, options, queue);
        commitUntilDone(*db, queue, progress);
    } catch (...) {
        queue.stop();
        joinAll();
        throw;
    }
    joinAll();
    if (const std::optional<std::string> error = queue.firstError())
        throw Failure(ExitCode::Internal, *error);
    db->setInfo(ResultsSchema::kFinished, nowText());
    db->finish();
    progress(100);
}
