/*
 * Fetches small terminal files into the temp folder and reads the exchange directory's free space
 * from ACTIVITY.INF. ReadSwapFreeSize reads the free space only while the session's swapUnchecked
 * flag is set, and clears the flag after a successful read. SwapSpaceCheck then compares that size
 * with the total bound for the exchange directory. readLeadingInteger64 turns the INI value into a
 * number, rounding any fraction.
 */
#include "terminal_files/TerminalFetch.h"

#include "core/Cp1252.h"
#include "core/MbFileIni.h"
#include "platform/FileReader.h"
#include "platform/FtpClient.h"
#include "platform/TransferLog.h"
#include "terminal_files/SafeTransfer.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace jvz {

uint32_t getTerminalFileToTemp(TransferContext& ctx, const QString& directory, const QString& fileName,
                               const QString& localName)
{
    const QString local = localName.trimmed().isEmpty() ? fileName : localName;
    if (!isPlainFileName(local)) {
        qCWarning(lcTransfer) << "refused local name for a terminal file:" << local;
        return FtpError::InvalidParameter;
    }
    const QString target = ctx.tempDir() + local;
    // The terminal path is plain concatenation: "\SWAP\" and "ACTIVITY.INF" give
    // "\SWAP\ACTIVITY.INF".
    return ctx.ftp.getFile(Cp1252::encode(directory + fileName), target, FetchBound::controlFile());
}

bool FetchTerminalFileToTemp(TransferContext& ctx, const QString& directory, const QString& fileName, bool fromTerminal,
                             const QString& localName)
{
    // With fromTerminal false nothing is fetched and the result is false.
    return fromTerminal && getTerminalFileToTemp(ctx, directory, fileName, localName) == FtpError::None;
}

std::optional<int64_t> readLeadingInteger64(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // At most 19 digits fit; a longer number is out of range.
    constexpr int kMaxDigits = 19;
    uint64_t whole = 0;
    int digits = 0;
    // isDigit accepts digits of other scripts; the check below 128 keeps only '0' to '9'. Nineteen
    // nines stay below 2^64, so whole * 10 + digit cannot wrap.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        if (++digits > kMaxDigits)
            return std::nullopt;
        whole = whole * 10 + uint64_t(text[i].unicode() - '0');
        ++i;
    }
    int firstFraction = -1;
    bool fractionBeyondHalf = false;
    // Only the first fraction digit decides the rounding; any later non-zero digit marks the
    // fraction as beyond a half. The extra digit count makes ".5" count as a number.
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            firstFraction = text[i].unicode() - '0';
            ++i;
            for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
                fractionBeyondHalf = fractionBeyondHalf || text[i] != u'0';
            ++digits;
        }
    }
    // No digits at all, as in "", "abc" or "-", reads as 0.
    if (digits == 0)
        return int64_t(0);
    // Halves round to even: "2.5" gives 2, "3.5" gives 4, "2.51" and "2.6" give 3.
    const bool roundUp = firstFraction > 5 || (firstFraction == 5 && (fractionBeyondHalf || (whole % 2) == 1));
    if (roundUp)
        ++whole;
    // A negative value may reach one more: "-9223372036854775808" fits as the int64 minimum.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (whole > limit)
        return std::nullopt;
    return negative ? int64_t(0 - whole) : int64_t(whole);
}

std::optional<int64_t> readDiskFreeSize(const QString& activityInfPath)
{
    QFile file;
    // The path must be a regular file. The handle is closed again before the INI reader is given
    // the path.
    if (!openRegularFile(file, activityInfPath))
        return std::nullopt;
    file.close();
    MbFileIni ini;
    ini.Create(activityInfPath);
    // A missing or empty key is a terminal that reports no free space.
    return readLeadingInteger64(ini.StringGet(QStringLiteral("exchange"), QStringLiteral("Disk free size")));
}

int64_t ReadSwapFreeSize(TransferContext& ctx, bool* sessionEnded)
{
    if (sessionEnded)
        *sessionEnded = false;
    // -1 when the current directory does not contain "SWAP", or when the space was already read
    // this connection.
    if (!ctx.currentTerminalDir.contains(QLatin1String("SWAP")) || !ctx.session.swapUnchecked)
        return -1;
    static const QString kActivityFile = QStringLiteral("ACTIVITY.INF");
    if (const uint32_t error = getTerminalFileToTemp(ctx, ctx.currentTerminalDir, kActivityFile)) {
        // A session that stays lets the next download try again; one the fetch ended is reported as this
        // fetch's failure, not as whatever the next call would meet.
        if (!ctx.ftp.isOpen()) {
            ctx.host.ReportFtpError(error, QStringLiteral("FtpGetFile"));
            if (sessionEnded)
                *sessionEnded = true;
        }
        return -1;
    }
    const std::optional<int64_t> free = readDiskFreeSize(ctx.tempDir() + kActivityFile);
    if (!free)
        return -1;
    // The flag is cleared only after a successful read, so a failed fetch or parse is tried again
    // on the next call.
    ctx.session.swapUnchecked = false;
    return *free;
}

bool swapSpaceSuffices(const TransferContext& ctx, int64_t swapFreeSize)
{
    // Enough space while still unchecked, when nothing was read (-1), or when the total fits: a
    // total of 500 against 400 free is not enough.
    return ctx.session.swapUnchecked || swapFreeSize == -1 || ctx.session.swapTotalSize <= swapFreeSize;
}

SwapCheck SwapSpaceCheck(TransferContext& ctx)
{
    SwapCheck check;
    check.swapFreeSize = ReadSwapFreeSize(ctx, &check.sessionEnded);
    check.enoughSpace = swapSpaceSuffices(ctx, check.swapFreeSize);
    return check;
}

} // namespace jvz
