/*
 * Turns a results database into a report file. readReportData opens the database read-only and
 * gathers rows from the confirmed table, then from the suspicious table, along with the scan facts
 * from the info table. writeReport then renders that ReportData in one of three ways: as CSV, as
 * office-flavoured HTML saved under a .doc name, or as a landscape A4 PDF painted page by page
 * through PdfLayout. summarize, modeText, totalsText and evidenceText give the HTML and PDF
 * renderers the same wording and counts. All output goes through a QSaveFile, so a file with the
 * target name is only replaced once commit succeeds.
 */
#include "Report.h"

#include "Description.h"
#include "Failure.h"
#include "ResultsSchema.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const char kReportFont[] = "WenQuanYi Micro Hei";

// A NULL column reads as an empty string, so later columns selected as the literal NULL for older
// results come out empty.
std::string column(sqlite3_stmt* st, int i)
{
    const unsigned char* text = sqlite3_column_text(st, i);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Only element content is escaped here, so the single quote passes through unchanged.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    // The extra 16 bytes leave room for a few entities before the string has to grow.
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string csvField(const std::string& text)
{
    // A field with no comma, quote, CR or LF is written bare. Any other field is wrapped in quotes
    // with each quote doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string nowText()
{
    const std::time_t t = std::time(nullptr);
    char text[64];
    // The fixed format yields 19 characters, well inside the 64-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return text;
}

struct ReportSummary
{
    // std::map keeps the types sorted, so both per-type tables list them in key order.
    std::map<std::string, std::pair<int, int>> perType; // type -> confirmed, suspicious
    int confirmed = 0;
};

// Each row counts once, toward its type's first count when confirmed and its second otherwise. For
// example, rows A confirmed, A suspicious and B confirmed give A (1,1), B (1,0) and confirmed 2.
ReportSummary summarize(const ReportData& data)
{
    ReportSummary sum;
    for (const ReportRow& row : data.rows) {
        auto& counts = sum.perType[row.type];
        (row.confirmed ? counts.first : counts.second)++;
        sum.confirmed += row.confirmed ? 1 : 0;
    }
    return sum;
}

// Any other value gets the fallback label, including the empty mode left when the info table has
// no mode row.
std::string modeText(const std::string& mode)
{
    return mode == ResultsSchema::kModeDeepScan ? "深度扫描"
           : mode == ResultsSchema::kModeScan   ? "快速扫描"
                                                : "未知";
}

// The suspicious count is the total minus the confirmed count, so 5 rows with 2 confirmed report 3
// suspicious.
std::string totalsText(const ReportData& data, const ReportSummary& sum)
{
    return "共发现 " + std::to_string(data.rows.size()) + " 个可疑文件，其中确认 " +
           std::to_string(sum.confirmed) + " 个，疑似 " +
           std::to_string(data.rows.size() - size_t(sum.confirmed)) + " 个。";
}

} // namespace

std::string evidenceText(const ReportRow& row)
{
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!part.empty())
            text += (text.empty() ? "" : "，") + part;
    };
    add(row.rule.empty() ? "" : "规则 " + row.rule);
    add(row.line > 0 ? "第 " + std::to_string(row.line) + " 行" : "");
    add(row.chain.empty() ? "" : "解码：" + row.chain);
    if (!row.excerpt.empty())
        text += (text.empty() ? "" : "：") + row.excerpt;
    return text;
}

ReportData readReportData(const std::string& databasePath)
{
    // Checking access first means a missing or unreadable file is reported with the errno text
    // rather than SQLite's message. The open below has no CREATE flag, so it never makes an empty
    // file either.
    if (access(databasePath.c_str(), R_OK) != 0)
        throw Failure(ExitCode::ReportInput, databasePath + " (" + std::strerror(errno) + ")");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails, so it is closed before throwing.
        const std::string msg = db ? sqlite3_errmsg(db) : "open";
        sqlite3_close(db);
        throw Failure(ExitCode::ReportInput, databasePath + " (" + msg + ")");
    }
    // Waits up to ten seconds on a lock while a scan may still be writing.
    sqlite3_busy_timeout(db, 10000);
    ReportData data;
    // fail closes the connection before it throws, so any statement must be finalized before fail
    // is called, as happens after the row loop.
    auto fail = [&](const std::string& what) {
        const std::string msg = what + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        throw Failure(ExitCode::ReportInput, databasePath + " (" + msg + ")");
    };
    bool anyTable = false;
    // The confirmed table is read first, which puts every confirmed row ahead of the suspicious
    // ones in data.rows.
    for (const char* table : {ResultsSchema::kConfirmedTable, ResultsSchema::kSuspiciousTable}) {
        sqlite3_stmt* st = nullptr;
        const std::string probe =
            std::string("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='") + table + "'";
        if (sqlite3_prepare_v2(db, probe.c_str(), -1, &st, nullptr) != SQLITE_OK)
            fail("read");
        // A missing table is skipped. The input is rejected only when neither table exists.
        const bool exists = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        sqlite3_finalize(st);
        if (!exists)
            continue;
        anyTable = true;
        // Results of older engines lack the later columns; they read as empty.
        std::string sql = std::string("SELECT ") + ResultsSchema::kFilePath + ", " +
                          ResultsSchema::kDescription + ", " + ResultsSchema::kMd5;
        // Each later column is selected when the table has it, and otherwise replaced by the
        // literal NULL, so result indexes 3 to 6 stay fixed either way.
        for (const char* later :
             {ResultsSchema::kRule, ResultsSchema::kLine, ResultsSchema::kExcerpt, ResultsSchema::kChain}) {
            const std::string has = ResultsSchema::hasColumn(table, later);
            bool present = false;
            // A probe that cannot be prepared counts the column as absent rather than failing the
            // read.
            if (sqlite3_prepare_v2(db, has.c_str(), -1, &st, nullptr) == SQLITE_OK)
                present = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
            sqlite3_finalize(st);
            sql += std::string(", ") + (present ? later : "NULL");
        }
        sql += std::string(" FROM ") + table + " ORDER BY " + ResultsSchema::kId;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            fail("read");
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ReportRow row;
            row.path = column(st, 0);
            // The stored description is split into type and advice, and the advice is stripped of
            // its link, which the report prints once at the end.
            const Description::Parts parts = Description::parse(column(st, 1));
            row.type = parts.type;
            row.advice = Description::adviceWithoutLink(parts.advice);
            row.md5 = column(st, 2);
            row.confirmed = std::strcmp(table, ResultsSchema::kConfirmedTable) == 0;
            row.rule = column(st, 3);
            // NULL reads as 0 and negative values are clamped to 0, so 0 always means no known
            // line.
            row.line = size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(st, 4)));
            row.excerpt = column(st, 5);
            row.chain = column(st, 6);
            data.rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        // Any step result other than SQLITE_DONE means the loop stopped on an error, not at the
        // end of the rows.
        if (rc != SQLITE_DONE)
            fail("read");
    }
    if (!anyTable) {
        sqlite3_close(db);
        throw Failure(ExitCode::ReportInput, databasePath + " (no scan results in it)");
    }
    sqlite3_stmt* st = nullptr;
    const std::string info = std::string("SELECT ") + ResultsSchema::kInfoKey + ", " +
                             ResultsSchema::kInfoValue + " FROM " + ResultsSchema::kInfoTable;
    // The info table is optional: when it cannot be prepared, started, mode and targets stay
    // empty. Unknown keys are ignored, and a repeated key keeps its last value.
    if (sqlite3_prepare_v2(db, info.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string key = column(st, 0);
            if (key == ResultsSchema::kStarted)
                data.started = column(st, 1);
            else if (key == ResultsSchema::kMode)
                data.mode = column(st, 1);
            else if (key == ResultsSchema::kTargets)
                data.targets = column(st, 1);
        }
    }
    // This also runs when the prepare failed and st is null, which sqlite3_finalize accepts as a
    // no-op.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return data;
}

std::string reportCsv(const ReportData& data)
{
    std::string out = "\xEF\xBB\xBF";
    // Ten columns, in the same order as each row below; CRLF ends every record.
    out += "序号,文件路径,类型,级别,处理建议,MD5,规则,行号,摘录,解码链\r\n";
    int n = 0;
    for (const ReportRow& row : data.rows) {
        // Rows are numbered from 1, and the line column stays empty when the line is 0.
        out += std::to_string(++n) + "," + csvField(row.path) + "," + csvField(row.type) + "," +
               (row.confirmed ? "确认" : "疑似") + "," + csvField(row.advice) + "," + csvField(row.md5) +
               "," + csvField(row.rule) + "," + (row.line > 0 ? std::to_string(row.line) : "") + "," +
               csvField(row.excerpt) + "," + csvField(row.chain) + "\r\n";
    }
    return out;
}

// forWord adds the office namespaces and a print-view directive for the .doc output; otherwise the
// page is plain HTML with the same body.
std::string reportHtml(const ReportData& data, bool forWord)
{
    const ReportSummary sum = summarize(data);
    const auto& perType = sum.perType;
    std::string h;
    if (forWord)
        h += "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
             "xmlns:w=\"urn:schemas-microsoft-com:office:word\" xmlns=\"http://www.w3.org/TR/REC-html40\">\n";
    else
        h += "<html>\n";
    h += "<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
    if (forWord)
        h += "<meta name=\"ProgId\" content=\"Word.Document\">\n"
             "<!--[if gte mso "
             "9]><xml><w:WordDocument><w:View>Print</w:View></w:WordDocument></xml><![endif]-->\n";
    h += "<title>Webshell 扫描报告</title>\n<style>\n"
         "body { font-family: '" +
         std::string(kReportFont) +
         "', 'Microsoft YaHei', SimSun, sans-serif; font-size: 10pt; }\n"
         "h1 { font-size: 18pt; } h2 { font-size: 13pt; }\n"
         "table { border-collapse: collapse; }\n"
         "th, td { border: 1px solid #808080; padding: 3px; vertical-align: top; }\n"
         "th { background-color: #DCE6F1; }\n"
         "</style>\n</head>\n<body>\n";
    h += "<h1>Webshell 扫描报告</h1>\n";
    h += "<p>扫描时间：" + htmlEscape(data.started.empty() ? "未知" : data.started) + "<br>\n";
    h += "扫描方式：" + modeText(data.mode) + "<br>\n";
    if (!data.targets.empty()) {
        std::string targets = htmlEscape(data.targets);
        // Escaping first is harmless because newlines are not escaped. Each newline then becomes a
        // full-width comma, keeping the target list on one line.
        for (size_t at; (at = targets.find('\n')) != std::string::npos;)
            targets.replace(at, 1, "，");
        h += "扫描目标：" + targets + "<br>\n";
    }
    h += "报告生成时间：" + nowText() + "</p>\n";
    h += "<p>" + totalsText(data, sum) + "</p>\n";

    h += "<h2>按类型统计</h2>\n";
    h += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
         "<tr><th>类型</th><th>确认</th><th>疑似</th><th>合计</th></tr>\n";
    for (const auto& [type, counts] : perType)
        h += "<tr><td>" + htmlEscape(type) + "</td><td>" + std::to_string(counts.first) + "</td><td>" +
             std::to_string(counts.second) + "</td><td>" + std::to_string(counts.first + counts.second) +
             "</td></tr>\n";
    // With no rows there are no types, so a single row spanning all four columns says so.
    if (perType.empty())
        h += "<tr><td colspan=\"4\">未发现 Webshell</td></tr>\n";
    h += "</table>\n";

    h += "<h2>检测明细</h2>\n";
    h += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n"
         "<tr><th width=\"4%\">序号</th><th width=\"36%\">文件路径</th><th width=\"12%\">类型</th>"
         "<th width=\"5%\">级别</th><th width=\"20%\">处理建议</th><th width=\"23%\">检测依据</th></tr>\n";
    int n = 0;
    for (const ReportRow& row : data.rows)
        h += "<tr><td>" + std::to_string(++n) + "</td><td>" + htmlEscape(row.path) + "</td><td>" +
             htmlEscape(row.type) + "</td><td>" + (row.confirmed ? "确认" : "疑似") + "</td><td>" +
             htmlEscape(row.advice) + "</td><td>" + htmlEscape(evidenceText(row)) + "</td></tr>\n";
    // A placeholder row spans all six columns when there are no detections.
    if (data.rows.empty())
        h += "<tr><td colspan=\"6\">无</td></tr>\n";
    h += "</table>\n";
    h += "<p>处理建议详见：" + std::string(Description::kAdviceLink) + "</p>\n";
    h += "</body>\n</html>\n";
    return h;
}

namespace {

// Lays the report out page by page with a painter. QTextDocument tables grow
// slower than linearly with their rows; this stays linear, so thousands of
// detections fit in the front end's 30-second wait.
class PdfLayout
{
public:
    // Sizes come from the writer's paint rectangle at its resolution, so page size, orientation,
    // margins and resolution must be set before construction, as writePdf does. At 300 dpi the
    // padding is 7.5 px and the pen 2 px wide.
    explicit PdfLayout(QPdfWriter& writer) : m_writer(writer), m_painter(&writer)
    {
        const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
        m_width = paint.width();
        m_height = paint.height();
        m_body = QFont(QString::fromLatin1(kReportFont));
        m_body.setPointSizeF(8);
        m_bold = m_body;
        m_bold.setBold(true);
        m_heading = m_body;
        m_heading.setPointSizeF(12);
        m_heading.setBold(true);
        m_title = m_body;
        m_title.setPointSizeF(18);
        m_title.setBold(true);
        m_pad = writer.resolution() / 40.0; // about 0.6 mm
        m_painter.setPen(QPen(Qt::black, writer.resolution() / 150.0));
    }

    // Inactive when the painter could not begin on the writer.
    bool ok() const { return m_painter.isActive(); }

    // Measures the text wrapped at full width with an effectively unbounded height, starts a new
    // page if it will not fit, draws it, then advances by its height plus the gap.
    void paragraph(const QString& text, const QFont& font, qreal gapAfter)
    {
        m_painter.setFont(font);
        const QRectF r = m_painter.boundingRect(QRectF(0, 0, m_width, 1e7), Qt::TextWordWrap, text);
        room(r.height());
        m_painter.drawText(QRectF(0, m_y, m_width, r.height()), Qt::TextWordWrap, text);
        m_y += r.height() + gapAfter;
    }

    void heading(const QString& text) { paragraph(text, m_heading, m_pad * 2); }
    void title(const QString& text) { paragraph(text, m_title, m_pad * 4); }
    void line(const QString& text) { paragraph(text, m_body, m_pad); }
    void space() { m_y += m_pad * 4; }

    // A table whose header row repeats on every page it spans. The columns
    // listed in wrapAnywhere break anywhere (paths), the others at words.
    void table(const QList<qreal>& fractions, const QStringList& header, const QList<QStringList>& rows,
               const QList<int>& wrapAnywhere)
    {
        // Fractions of the paint width. Sums under 1 leave the right side blank; the type table
        // uses 0.49 of the width.
        QList<qreal> widths;
        for (qreal f : fractions)
            widths << f * m_width;
        auto flagsFor = [&](int column) {
            return (wrapAnywhere.contains(column) ? Qt::TextWrapAnywhere : Qt::TextWordWrap) | Qt::AlignLeft |
                   Qt::AlignTop;
        };
        // A row is as tall as its tallest cell, wrapped inside the column width less the padding,
        // plus padding above and below.
        auto rowHeight = [&](const QStringList& cells, const QFont& font) {
            m_painter.setFont(font);
            qreal h = 0;
            for (int c = 0; c < cells.size(); ++c) {
                const QRectF r =
                    m_painter.boundingRect(QRectF(0, 0, widths[c] - 2 * m_pad, 1e7), flagsFor(c), cells[c]);
                h = std::max(h, r.height());
            }
            return h + 2 * m_pad;
        };
        // The fill is painted before the border and the text so both stay visible on shaded header
        // cells.
        auto drawRow = [&](const QStringList& cells, const QFont& font, qreal h, bool shaded) {
            m_painter.setFont(font);
            qreal x = 0;
            for (int c = 0; c < cells.size(); ++c) {
                const QRectF cell(x, m_y, widths[c], h);
                if (shaded)
                    m_painter.fillRect(cell, QColor(0xDC, 0xE6, 0xF1));
                m_painter.drawRect(cell);
                m_painter.drawText(cell.adjusted(m_pad, m_pad, -m_pad, -m_pad), flagsFor(c), cells[c]);
                x += widths[c];
            }
            m_y += h;
        };
        const qreal headerHeight = rowHeight(header, m_bold);
        // Room for twice the header height keeps a header from being stranded alone at the foot of
        // a page.
        room(headerHeight * 2);
        drawRow(header, m_bold, headerHeight, true);
        for (const QStringList& row : rows) {
            const qreal h = rowHeight(row, m_body);
            // A row that would overflow starts a new page with the header repeated. When only the
            // header sits above it, the row is drawn anyway, so a row taller than a page cannot
            // produce an endless run of header-only pages.
            if (m_y + h > m_height && m_y > headerHeight) {
                newPage();
                drawRow(header, m_bold, headerHeight, true);
            }
            drawRow(row, m_body, h, false);
        }
        m_y += m_pad * 4;
    }

    void end() { m_painter.end(); }

private:
    // When m_y is 0 the block is drawn on the current page even if taller than the page, instead
    // of turning empty pages.
    void room(qreal h)
    {
        if (m_y + h > m_height && m_y > 0)
            newPage();
    }
    void newPage()
    {
        m_writer.newPage();
        m_y = 0;
    }

    QPdfWriter& m_writer;
    QPainter m_painter;
    qreal m_width = 0, m_height = 0, m_y = 0, m_pad = 0;
    QFont m_body, m_bold, m_heading, m_title;
};

// Returns false only when the painter cannot start; writeReport turns that into a Failure.
bool writePdf(const ReportData& data, QSaveFile& file)
{
    // The PDF needs fonts, hence a GUI application; the offscreen platform
    // needs no display.
    std::unique_ptr<QGuiApplication> app;
    // A QGuiApplication is created only when none exists. It is declared before the writer and the
    // layout, so it is destroyed after both of them on return.
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv for its lifetime, hence the static
        // storage.
        static int argc = 1;
        static char name[] = "zv";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QPdfWriter writer(&file);
    writer.setTitle(QStringLiteral("Webshell 扫描报告"));
    writer.setCreator(QStringLiteral("zv"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    writer.setResolution(300);

    const ReportSummary sum = summarize(data);
    PdfLayout pdf(writer);
    // Nothing has been drawn at this point, and the caller throws, so the uncommitted file is
    // discarded.
    if (!pdf.ok())
        return false;
    pdf.title(QStringLiteral("Webshell 扫描报告"));
    pdf.line(QStringLiteral("扫描时间：") +
             (data.started.empty() ? QStringLiteral("未知") : QString::fromStdString(data.started)));
    pdf.line(QStringLiteral("扫描方式：") + QString::fromStdString(modeText(data.mode)));
    if (!data.targets.empty())
        pdf.line(QStringLiteral("扫描目标：") +
                 QString::fromStdString(data.targets).replace('\n', QStringLiteral("，")));
    pdf.line(QStringLiteral("报告生成时间：") + QString::fromStdString(nowText()));
    pdf.line(QString::fromStdString(totalsText(data, sum)));
    pdf.space();

    pdf.heading(QStringLiteral("按类型统计"));
    QList<QStringList> typeRows;
    for (const auto& [type, counts] : sum.perType)
        typeRows << QStringList{QString::fromStdString(type), QString::number(counts.first),
                                QString::number(counts.second),
                                QString::number(counts.first + counts.second)};
    // The placeholder keeps the table shape, with zero counts.
    if (typeRows.isEmpty())
        typeRows << QStringList{QStringLiteral("未发现 Webshell"), "0", "0", "0"};
    pdf.table(
        {0.25, 0.08, 0.08, 0.08},
        {QStringLiteral("类型"), QStringLiteral("确认"), QStringLiteral("疑似"), QStringLiteral("合计")},
        typeRows, {});

    pdf.heading(QStringLiteral("检测明细"));
    QList<QStringList> rows;
    int n = 0;
    for (const ReportRow& row : data.rows)
        rows << QStringList{QString::number(++n),
                            QString::fromStdString(row.path),
                            QString::fromStdString(row.type),
                            row.confirmed ? QStringLiteral("确认") : QStringLiteral("疑似"),
                            QString::fromStdString(row.advice),
                            QString::fromStdString(evidenceText(row))};
    if (rows.isEmpty())
        rows << QStringList{"", QStringLiteral("无"), "", "", "", ""};
    // Paths and evidence (columns 1 and 5) may break anywhere because long paths have no spaces to
    // wrap at; the other columns break at words.
    pdf.table({0.05, 0.36, 0.12, 0.05, 0.19, 0.23},
              {QStringLiteral("序号"), QStringLiteral("文件路径"), QStringLiteral("类型"),
               QStringLiteral("级别"), QStringLiteral("处理建议"), QStringLiteral("检测依据")},
              rows, {1, 5});
    pdf.line(QStringLiteral("处理建议详见：") + QString::fromLatin1(Description::kAdviceLink));
    // Ending the painter finishes the PDF in the file before writeReport commits it.
    pdf.end();
    return true;
}

} // namespace

std::string writeReport(const ReportData& data, ReportFormat format, const std::string& name)
{
    // Every format other than Pdf or Doc gets the .csv extension.
    const char* ext = format == ReportFormat::Pdf ? ".pdf" : format == ReportFormat::Doc ? ".doc" : ".csv";
    const std::string fileName = name + ext;
    QSaveFile file(QString::fromStdString(fileName));
    // QSaveFile writes to a temporary file; the target name is untouched until commit.
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(ExitCode::ReportOutput, fileName + " (" + file.errorString().toStdString() + ")");
    if (format == ReportFormat::Pdf) {
        if (!writePdf(data, file))
            throw Failure(ExitCode::ReportOutput, fileName + " (the PDF could not be drawn)");
    } else {
        const std::string text = format == ReportFormat::Csv ? reportCsv(data) : reportHtml(data, true);
        file.write(text.data(), qint64(text.size()));
    }
    // The commit moves the finished file into place. Any throw before this leaves an existing file
    // of that name as it was, since an uncommitted QSaveFile is discarded.
    if (!file.commit())
        throw Failure(ExitCode::ReportOutput, fileName + " (" + file.errorString().toStdString() + ")");
    return fileName;
}
