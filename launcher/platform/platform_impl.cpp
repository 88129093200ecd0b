// PlatformImpl: the console user interface.

#include "platform/platform_impl.h"

#include <cstdio>
#include <memory>

#include "base/text_helpers.h"
#include "catalog/msg_catalog.h"
#include "platform/termination_signal_block.h"

bool PlatformImpl::m_silent = false;
UISubStatus PlatformImpl::m_subStatus = SUBSTATUS_NONE;
SString PlatformImpl::m_subStatusData;

bool g_enableOutput = true;
SString g_title;
std::int32_t ui_progress = 0;
std::int32_t ui_progressBlock = 0;

namespace {
// Catalog indexes of the console texts.
const int kMsgInitializing = 1;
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
const int kLastIdentifier = MSG_UNABLE_TO_OPEN_INPUT_FILE;

const int kMarksPerRow = 70;

// The catalog text as an SString; the catalog's buffer is released here.
SString catalogText(int index, const char* arg = nullptr) {
    std::unique_ptr<char[]> text = get_msg_owned(index, arg);
    return SString(text.get());
}

void applyLineBreakRule() {
    std::int32_t rows = ui_progress / kMarksPerRow;
    if (rows > ui_progressBlock) {
        writeLine("");
        ui_progressBlock = rows;
    }
}
} // namespace

void writeLine(const SString& text) { writeLine(text.c_str()); }

void writeLine(const char* text) {
    if (g_enableOutput)
        std::printf("%s\n", text);
}

void write(const char* text) {
    if (g_enableOutput) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

SString getLine() {
    char word[1024] = {0};
    if (std::scanf("%1023s", word) != 1)
        return SString();
    return SString(word);
}

void PlatformImpl::setUIStatus(UIStatus status) {
    if (m_silent)
        return;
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
    ui_progress = static_cast<std::int32_t>(ui_progress + units);
    if (!g_enableOutput)
        return;
    if (units > 0) {
        SString mark = catalogText(kMsgProgressMark);
        for (long i = 0; i < units; ++i)
            write(mark.c_str());
    }
    applyLineBreakRule();
}

void PlatformImpl::setUIProgress(long value) {
    if (m_silent)
        return;
    ui_progress = static_cast<std::int32_t>(value);
    if (g_enableOutput)
        applyLineBreakRule();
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
    if (!m_silent)
        std::printf("%s\n", text.c_str());
}

void PlatformImpl::setUITitle(const SString& title) {
    // A title without \u escapes is already text in the user's encoding (a
    // UTF-8 launch script on a UTF-8 system): the byte-to-wide round trip
    // below would lose every non-ASCII character of it, so it is kept as is.
    if (title.find("\\u") == SString::npos && title.find("\\U") == SString::npos) {
        g_title = title;
        if (!m_silent)
            writeLine(g_title);
        return;
    }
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
    int k = static_cast<int>(id);
    if (k < 0 || k > kLastIdentifier)
        return SString();
    return catalogText(k + kFirstIdentifierMessage);
}

SString PlatformImpl::promptJVMDestinationDirectory() {
    if (m_silent)
        return SString();
    writeLine(catalogText(kMsgDestinationPrompt));
    std::fflush(stdout);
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
    TerminationSignalBlock block;
    m_tempDir = SString();
    m_tempDirGiven = false;
    m_sdqCreatedFiles.clear();
    m_sdqCreatedDrs.clear();
}
