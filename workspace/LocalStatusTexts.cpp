/*
 * Builds the status panel texts of the local explorer: an object count with an optional group
 * separator, and the listed size followed by the drive's free space. Numbers are first written by
 * QString::number with a point and trimmed of decimals. Only then does withDecimalPoint put in the
 * locale's decimal point, so the trimming rules never depend on the locale.
 */
#include "LocalStatusTexts.h"

#include "core/MBLanguages.h"

namespace jvz {

namespace {
// The decimals of a number written with a point, with the locale's decimal point instead.
QString withDecimalPoint(QString text, const QLocale& locale)
{
    // Only the first point is replaced; QString::number output holds at most one.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    return text;
}
} // namespace

QString objectCountText(qint64 count, CountFormat format, const QString& label, const QLocale& locale)
{
    QString number = QString::number(count);
    if (format == CountFormat::Grouped) {
        const QString separator = locale.groupSeparator();
        // Separators go in every three digits counted from the right, and the bound keeps one from
        // landing after the minus sign. 1234567 gives "1,234,567", -1234 gives "-1,234" and -123
        // gets none.
        for (qsizetype at = number.size() - 3; at > (count < 0 ? 1 : 0); at -= 3)
            number.insert(at, separator);
    }
    return number + QLatin1Char(' ') + label;
}

SizeLabels SizeLabels::from(const MBLanguages& language)
{
    return {language.GetFormLabel(QStringLiteral("bytes")), language.GetFormLabel(QStringLiteral("Kb")),
            language.GetFormLabel(QStringLiteral("Mb")), language.GetFormLabel(QStringLiteral("Gb")),
            language.GetFormLabel(QStringLiteral("DriveSpaceFree"))};
}

QString formatOneOrTwoDecimals(double value, const QLocale& locale)
{
    QString text = QString::number(value, 'f', 2);
    // One trailing zero is dropped: 12.50 gives "12.5", 12.00 gives "12.0" and 12.34 stays.
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return withDecimalPoint(text, locale);
}

QString formatUpToTwoDecimals(double value, const QLocale& locale)
{
    QString text = QString::number(value, 'f', 2);
    // Trailing zeros and then a bare point are dropped: 3.20 gives "3.2" and 3.00 gives "3". For
    // 100.00 the chopping stops at the point, so the result is "100".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return withDecimalPoint(text, locale);
}

QString selectionSizeText(qint64 totalKb, const std::optional<DiskSpace>& space, const SizeLabels& labels,
                          const QLocale& locale)
{
    // When the free space could not be read, the whole text is empty.
    if (!space)
        return {};
    QString text;
    if (totalKb == 0)
        text = QStringLiteral("0 ") + labels.bytes;
    else if (totalKb > 1024)
        text = formatOneOrTwoDecimals(double(totalKb) / 1024.0, locale) + QLatin1Char(' ') + labels.mb;
    else
        text = QString::number(totalKb) + QLatin1Char(' ') + labels.kb;

    const double freeMb = double(space->freeBytes) / 1024.0 / 1024.0;
    text += QStringLiteral(" (") + labels.driveSpaceFree + QStringLiteral(" : ");
    if (space->freeBytes == 0)
        text += QStringLiteral("0 ") + labels.bytes;
    else if (freeMb > 1024.0)
        text += formatUpToTwoDecimals(freeMb / 1024.0, locale) + QLatin1Char(' ') + labels.gb;
    else
        text += formatUpToTwoDecimals(freeMb, locale) + QLatin1Char(' ') + labels.mb;
    return text + QLatin1Char(')');
}

} // namespace jvz
