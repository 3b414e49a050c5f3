#pragma once

#include "core/BatchRun.h"
#include "core/MBLanguages.h"
#include "session/SessionWindow.h"

#include <QString>

namespace jvz {

// The session's texts and where its states are shown: the window's language, the link status, the trace box and
// the progress window.
class SessionStatus {
public:
    enum class Progress { Copy, NoCopy };

    SessionStatus(SessionWindow& window, const BatchRun& batch) : m_window(window), m_batch(batch) {}

    QString label(const char* key) const { return m_window.language().GetFormLabel(QString::fromLatin1(key)); }
    QString general(const char* key) const { return m_window.language().GetGeneralLabel(QString::fromLatin1(key)); }
    void trace(const QString& line) const { m_window.AddTrace(line); }
    void show(const QString& text, Progress progress) const
    {
        m_window.SetLinkStatus(text);
        m_window.AddTrace(text);
        if (progress == Progress::Copy && m_batch.gShowProgress)
            m_window.ProgressComment(text);
    }

private:
    SessionWindow& m_window;
    const BatchRun& m_batch;
};

} // namespace jvz
