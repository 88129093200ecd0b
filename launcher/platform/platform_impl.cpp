// PlatformImpl: the console user interface.

#include "platform/platform_impl.h"

#include <cstdio>
#include <memory>

#include "base/text_helpers.h"
#include "catalog/msg_catalog.h"
#include "platform/console_output.h"
#include "platform/termination_signal_block.h"

// Most UI methods return at once while m_silent is set, but setUIWork and advanceUIWork still
// record the work and its amounts, and finishUI and hideUI ignore it.
bool PlatformImpl::m_silent = false;
UISubStatus PlatformImpl::m_subStatus = SUBSTATUS_NONE;
SString PlatformImpl::m_subStatusData;
// The work the progress line names, with its total (0 when unknown) and the amount done so far;
// setUIWork replaces all three and advanceUIWork adds to the amount done.
UIWork PlatformImpl::m_work = WORK_NONE;
long long PlatformImpl::m_workTotal = 0;
long long PlatformImpl::m_workDone = 0;

// Gates writeLine and write; hideUI clears it, and showUI sets it only when not silent.
bool g_enableOutput = true;
SString g_title;
// ui_progress counts the units of advanceUIProgress; ui_progressBlock is the number of rows of 70
// already ended with a line break, and only applyLineBreakRule raises it.
std::int32_t ui_progress = 0;
std::int32_t ui_progressBlock = 0;

namespace {
// Catalog indexes of the console texts.
const int kMsgInitializing = 1;
// Indexes into the message catalog read through get_msg_owned; each MessageIdentifier k is read as
// catalog text k + kFirstIdentifierMessage.
const int kMsgVerifying = 3;
const int kMsgNoJVMFound = 4;
const int kMsgCouldNotLaunch = 5;
const int kMsgRunning = 7;
const int kMsgPreparingJVM = 8;
const int kMsgSearchingJVM = 9;
const int kMsgSearchingFor = 10;
const int kMsgScanning = 16;
const int kMsgDestinationPrompt = 17;
const int kMsgProgressMark = 18;
const int kFirstIdentifierMessage = 19;
const int kMsgExtracting = 54;
const int kMsgFilesExamined = 55;
const int kMsgJVMsTried = 56;
const int kMsgReadingOutput = 57;
// Upper bound of getMessageText: identifiers 0 to 14 reach catalog texts 19 to 33.
const int kLastIdentifier = MSG_UNABLE_TO_OPEN_INPUT_FILE;

// A line break follows every 70 marks; the extraction bar has 20 cells between its brackets.
const int kMarksPerRow = 70;
const int kBarWidth = 20;

// The catalog text as an SString; the catalog's buffer is released here.
SString catalogText(int index, const char* arg = nullptr) {
    std::unique_ptr<char[]> text = get_msg_owned(index, arg);
    return SString(text.get());
}

void applyLineBreakRule() {
    // Writes at most one line break per call, even when several rows were completed at once: with
    // ui_progress 150 and ui_progressBlock 0, rows is 2, so one empty line is written and
    // ui_progressBlock becomes 2.
    std::int32_t rows = ui_progress / kMarksPerRow;
    if (rows > ui_progressBlock) {
        writeLine("");
        ui_progressBlock = rows;
    }
}

// An amount of bytes with one decimal in the unit that suits `scale`, e.g.
// "115.2" of "256.0 MiB": both sides of a fraction use the same unit.
SString byteAmount(long long bytes, long long scale, bool withUnit) {
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    double divisor = 1;
    // The unit comes from `scale`, not `bytes`, and stops at TiB: with scale 268435456 the divisor
    // grows to 1048576 (MiB), so bytes 120795955 print as "115.2".
    while (unit < 4 && scale >= 1024LL * static_cast<long long>(divisor)) {
        divisor *= 1024;
        ++unit;
    }
    char text[64];
    // Below 1024 the amount is a whole byte count with no decimal, e.g. "512 B".
    if (unit == 0)
        std::snprintf(text, sizeof text, "%lld%s%s", bytes, withUnit ? " " : "", withUnit ? units[0] : "");
    else
        std::snprintf(text, sizeof text, "%.1f%s%s", static_cast<double>(bytes) / divisor, withUnit ? " " : "",
                      withUnit ? units[unit] : "");
    return SString(text);
}

// The progress line of the current work.
SString workLine(UIWork work, long long done, long long total) {
    switch (work) {
    case WORK_EXTRACTING: {
        // With no known total, the amount done is shown in the unit that suits itself.
        if (total <= 0)
            return catalogText(kMsgExtracting) + "  " + byteAmount(done, done, true);
        // Clamping keeps the bar and percentage at most 100% when done overshoots the total: done
        // 50 of 200 gives 25% and 5 filled cells, "[#####---------------]  25%".
        long long shown = done < total ? done : total;
        int percent = static_cast<int>(shown * 100 / total);
        int filled = static_cast<int>(shown * kBarWidth / total);
        SString bar = "[";
        bar.append(static_cast<unsigned>(filled), '#');
        bar.append(static_cast<unsigned>(kBarWidth - filled), '-');
        bar += "]";
        char pct[8];
        std::snprintf(pct, sizeof pct, "%3d%%", percent);
        // The left side carries no unit, giving e.g. "115.2/256.0 MiB".
        return catalogText(kMsgExtracting) + "  " + bar + " " + pct + "  " + byteAmount(shown, total, false) + "/" +
               byteAmount(total, total, true);
    }
    case WORK_SCANNING:
        // The count goes to the catalog as the text argument of its message.
        return catalogText(kMsgScanning) + " " + catalogText(kMsgFilesExamined, convertToString(static_cast<long>(done)).c_str());
    case WORK_SEARCHING:
        return catalogText(kMsgSearchingJVM) + " " + catalogText(kMsgJVMsTried, convertToString(static_cast<long>(done)).c_str());
    case WORK_CAPTURING:
        return catalogText(kMsgReadingOutput, byteAmount(done, done, true).c_str());
    default:
        return SString();
    }
}

bool progressLineShown() { return g_enableOutput && ConsoleOutput::hasProgressLine(); }
} // namespace

void writeLine(const SString& text) { writeLine(text.c_str()); }

void writeLine(const char* text) {
    if (g_enableOutput)
        ConsoleOutput::writeLine(text);
}

void write(const char* text) {
    if (g_enableOutput)
        ConsoleOutput::write(text);
}

SString getLine() {
    // scanf skips leading whitespace and reads one word; the width 1023 leaves room for the
    // terminating NUL, and a failed read returns empty.
    char word[1024] = {0};
    if (std::scanf("%1023s", word) != 1)
        return SString();
    return SString(word);
}

void PlatformImpl::setUIStatus(UIStatus status) {
    if (m_silent)
        return;
    // Each status starts with an empty line; for a failed launch the first text is written without
    // a line break, so both texts share one line.
    switch (status) {
    case STATUS_INITIALIZING:
        writeLine("");
        writeLine(catalogText(kMsgInitializing, g_title.c_str()));
        break;
    case STATUS_SEARCHING:
        writeLine("");
        writeLine(catalogText(kMsgSearchingJVM));
        break;
    case STATUS_LAUNCH_FAILED:
        writeLine("");
        write(catalogText(kMsgNoJVMFound).c_str());
        writeLine(catalogText(kMsgCouldNotLaunch, g_title.c_str()));
        break;
    case STATUS_RUNNING:
        writeLine("");
        writeLine(catalogText(kMsgRunning, g_title.c_str()));
        break;
    case STATUS_PREPARING_JVM:
        writeLine("");
        writeLine(catalogText(kMsgPreparingJVM));
        break;
    }
}

void PlatformImpl::setUISubStatus(UISubStatus subStatus, const SString& text) {
    if (m_silent)
        return;
    SString line;
    // Any other value, SUBSTATUS_NONE included, clears the recorded sub-status without printing.
    switch (subStatus) {
    case SUBSTATUS_SEARCHING:
        line = catalogText(kMsgSearchingFor, text.c_str());
        break;
    case SUBSTATUS_SCANNING:
        line = catalogText(kMsgScanning);
        break;
    case SUBSTATUS_VERIFYING:
        line = catalogText(kMsgVerifying, text.c_str());
        break;
    default:
        m_subStatus = SUBSTATUS_NONE;
        m_subStatusData = SString();
        return;
    }
    writeLine("");
    writeLine(line);
    m_subStatus = subStatus;
    m_subStatusData = text;
}

void PlatformImpl::advanceUIProgress(long units) {
    if (m_silent)
        return;
    // The counter moves even while hidden or on a terminal with a progress line; the cast keeps it
    // a 32-bit value.
    ui_progress = static_cast<std::int32_t>(ui_progress + units);
    if (!g_enableOutput || ConsoleOutput::hasProgressLine())
        return;
    if (units > 0) {
        SString mark = catalogText(kMsgProgressMark);
        // The mark is looked up once and written `units` times; zero or negative units write no
        // marks but still adjust the counter.
        for (long i = 0; i < units; ++i)
            ConsoleOutput::writeMark(mark.c_str());
    }
    applyLineBreakRule();
}

void PlatformImpl::setUIProgress(long value) {
    if (m_silent)
        return;
    // Only a line break may be written here; lowering the value leaves ui_progressBlock as it is,
    // so no further break comes until the counter passes that row again.
    ui_progress = static_cast<std::int32_t>(value);
    if (g_enableOutput && !ConsoleOutput::hasProgressLine())
        applyLineBreakRule();
}

void PlatformImpl::setUIWork(UIWork work, long long total, long long done) {
    // Work that ends shows its last amount.
    if (!m_silent && m_work != WORK_NONE && work != m_work && progressLineShown())
        ConsoleOutput::drawProgressLine(workLine(m_work, m_workDone, m_workTotal), true);
    // Assigned only after the final drawing above, which must still read the previous work's kind
    // and amounts.
    m_work = work;
    m_workTotal = total;
    m_workDone = done;
    // New work is drawn at once with its starting amount, as a line still in progress.
    if (!m_silent && work != WORK_NONE && progressLineShown())
        ConsoleOutput::drawProgressLine(workLine(m_work, m_workDone, m_workTotal), false);
}

UIWork PlatformImpl::getUIWork() { return m_work; }
long long PlatformImpl::getUIWorkTotal() { return m_workTotal; }
long long PlatformImpl::getUIWorkDone() { return m_workDone; }

void PlatformImpl::advanceUIWork(long long amount) {
    // Amounts added while no work is set are dropped; in silent mode they are still added but
    // never drawn.
    if (m_work == WORK_NONE)
        return;
    m_workDone += amount;
    if (m_silent || !progressLineShown())
        return;
    // The last step of known work is drawn at once: the line reaches 100%.
    bool complete = m_workTotal > 0 && m_workDone >= m_workTotal;
    // Apart from the completing step, redraws wait until ConsoleOutput says one is due: with total
    // 1000, the step from 990 to 1000 is drawn at once as final.
    if (complete || ConsoleOutput::progressLineDue())
        ConsoleOutput::drawProgressLine(workLine(m_work, m_workDone, m_workTotal), complete);
}

void PlatformImpl::endUILine() {
    if (!m_silent)
        ConsoleOutput::endLine();
}

void PlatformImpl::finishUI() { ConsoleOutput::finish(); }

void PlatformImpl::showUIError(const SString& text) {
    if (m_silent)
        return;
    // The open line is ended first so the error does not run into a row of marks or a progress
    // line; it is written even while the UI is hidden.
    ConsoleOutput::endLine();
    std::fprintf(stderr, "%s\n", text.c_str());
}

void PlatformImpl::showUI() {
    if (m_silent)
        hideUI(0);
    else
        g_enableOutput = true;
}

void PlatformImpl::hideUI(short) { g_enableOutput = false; }

void PlatformImpl::setSilent(bool silent) { m_silent = silent; }

bool PlatformImpl::isSilent() { return m_silent; }

bool PlatformImpl::isUIVisible() { return g_enableOutput; }

void PlatformImpl::showUIMessage(const SString& text) {
    // Goes straight to ConsoleOutput, bypassing the g_enableOutput gate of writeLine.
    if (!m_silent)
        ConsoleOutput::writeLine(text.c_str());
}

void PlatformImpl::setUITitle(const SString& title) {
    // A title without \u escapes is already text in the user's encoding (a
    // UTF-8 launch script on a UTF-8 system): the byte-to-wide round trip
    // below would lose every non-ASCII character of it, so it is kept as is.
    if (title.find("\\u") == SString::npos && title.find("\\U") == SString::npos) {
        // Printed through writeLine, so a hidden UI records the title without showing it.
        g_title = title;
        if (!m_silent)
            writeLine(g_title);
        return;
    }
    // When the conversion yields nothing, the previous title stays and is printed again.
    std::unique_ptr<wchar_t[]> wide = convertToUnicode(title);
    if (wide) {
        SString converted = wideToMultiByte(wide.get());
        // An empty conversion of a non-empty title means the locale cannot
        // represent it; the previous title is kept rather than blanked.
        if (!converted.empty() || title.empty())
            g_title = converted;
    }
    if (!m_silent)
        writeLine(g_title);
}

SString PlatformImpl::getUITitle() { return g_title; }

SString PlatformImpl::getMessageText(MessageIdentifier id) {
    // E.g. MSG_NO_MATCHING_JVM (12) reads catalog text 31; out-of-range values give an empty text.
    int k = static_cast<int>(id);
    if (k < 0 || k > kLastIdentifier)
        return SString();
    return catalogText(k + kFirstIdentifierMessage);
}

SString PlatformImpl::promptJVMDestinationDirectory() {
    if (m_silent)
        return SString();
    writeLine(catalogText(kMsgDestinationPrompt));
    // Flushed so the prompt is on screen before getLine blocks on standard input.
    ConsoleOutput::flush();
    return getLine();
}

UISubStatus PlatformImpl::getUISubStatus() { return m_subStatus; }

SString PlatformImpl::getUISubStatusData() { return m_subStatusData; }

void PlatformImpl::resetForTesting() {
    m_silent = false;
    m_subStatus = SUBSTATUS_NONE;
    m_subStatusData = SString();
    g_enableOutput = true;
    g_title = SString();
    ui_progress = 0;
    ui_progressBlock = 0;
    m_work = WORK_NONE;
    m_workTotal = 0;
    m_workDone = 0;
    ConsoleOutput::resetForTesting(false);
    // The block object lives until the function returns, so it spans the clearing of the temporary
    // directory and the cleanup lists, which TerminationSignals, a friend class, can reach.
    TerminationSignalBlock block;
    m_tempDir = SString();
    m_tempDirGiven = false;
    m_sdqCreatedFiles.clear();
    m_sdqCreatedDrs.clear();
}
