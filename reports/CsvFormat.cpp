/*
 * Encodes report cells as CSV lines in UTF-8. record() joins cells with commas, prefixes an
 * apostrophe to formula-like text cells, quotes fields that need it and ends each line with CR LF;
 * header() and document() are built on record(), and write() turns a short write into
 * ExportFailure.
 */
#include "reports/CsvFormat.h"

#include "reports/ExportControl.h"

namespace csv {

namespace {

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // Only the first character counts: the text "-5" gets the apostrophe, while a number cell
    // holding -5 never does, because record() tests cell.number first.
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

void appendField(QString& line, const QString& field) {
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') ||
                        field.contains(u'\n');
    if (!quoted) {
        line += field;
        return;
    }
    line += u'"';
    for (const QChar c : field) {
        // Each quote is doubled, so a"b is written as "a""b".
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

QByteArray finish(QString& line) {
    line += QLatin1String("\r\n");
    return line.toUtf8();
}

} // namespace

QByteArray record(const QList<ReportCell>& cells) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += u',';
        const ReportCell& cell = cells[i];
        appendField(line,
                    !cell.number && looksLikeFormula(cell.text) ? u'\'' + cell.text : cell.text);
    }
    return finish(line);
}

QByteArray header(const QStringList& names) {
    QList<ReportCell> cells;
    for (const QString& name : names)
        cells << reporttables::text(name);
    return record(cells);
}

QByteArray document(const ReportTable& table) {
    QByteArray bytes = kByteOrderMark + header(table.header);
    for (const QList<ReportCell>& row : table.rows)
        bytes += record(row);
    return bytes;
}

void write(QIODevice& out, const QByteArray& bytes) {
    // QIODevice::write returns -1 on error or fewer bytes on a partial write; both differ from the
    // size.
    if (out.write(bytes) != bytes.size())
        throw ExportFailure(out.errorString());
}

} // namespace csv
