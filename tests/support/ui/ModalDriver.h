#pragma once

// Drives modal windows from inside their own event loop: an action is scheduled before the
// code that opens the window runs, and it is called once that window is the active modal one.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Processes events until fDone returns true or nMilliseconds have passed; returns fDone's last
// answer. A window is shown at once but made active only when the window system's answer has
// been handled, which a loaded machine may delay past the next pass of the event loop.
inline bool WaitUntil(const std::function<bool()>& fDone, int nMilliseconds = 5000)
{
    const QDeadlineTimer deadline(nMilliseconds);
    while (!fDone())
    {
        if (deadline.hasExpired())
            return fDone();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// An action waiting for the next modal window; destroying it stops the wait.
class CModalAction
{
public:
    // Waits, polling every few milliseconds, up to 5 seconds for the first modal window other
    // than pExcept to show and up to 5 more for it to become the active window, so that keys
    // and focus changes reach it; then calls fAction with it.
    CModalAction(std::function<void(QWidget*)> fAction, QWidget* pExcept)
        : m_fAction(std::move(fAction)), m_pExcept(pExcept)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    CModalAction(const CModalAction&) = delete;
    CModalAction& operator=(const CModalAction&) = delete;

    // Returns whether the action ran.
    bool Ran() const { return m_bRan; }

private:
    void Poll()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || pModal == m_pExcept)
        {
            if (m_showDeadline.hasExpired())
                m_timer.stop();
            return;
        }
        // A window that never becomes active still gets the action, whose own checks then
        // tell what is missing.
        if (!pModal->isActiveWindow())
        {
            if (m_activeDeadline.isForever())
                m_activeDeadline.setRemainingTime(kWaitMs);
            if (!m_activeDeadline.hasExpired())
                return;
        }
        m_timer.stop();
        m_bRan = true;
        const auto fAction = m_fAction;
        fAction(pModal);
    }

    static constexpr int kWaitMs = 5000;

    std::function<void(QWidget*)> m_fAction;
    QWidget* m_pExcept;
    QTimer m_timer;
    QDeadlineTimer m_showDeadline{kWaitMs};
    QDeadlineTimer m_activeDeadline{QDeadlineTimer::Forever};
    bool m_bRan = false;
};

// Calls fAction with the next modal window other than pExcept; keep the result alive until the
// window has run.
inline std::unique_ptr<CModalAction> OnNextModal(std::function<void(QWidget*)> fAction,
                                                 QWidget* pExcept = nullptr)
{
    return std::make_unique<CModalAction>(std::move(fAction), pExcept);
}

// What a message box showed, read before it was closed with its OK button.
struct CShownBox
{
    bool m_bShown = false;
    QString m_strText;
    QString m_strTitle;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    std::unique_ptr<CModalAction> m_pAction;
};

// Reads the next message box that opens above pOwner and closes it with its OK button.
inline std::shared_ptr<CShownBox> AnswerNextMessageBox(QWidget* pOwner)
{
    auto pShown = std::make_shared<CShownBox>();
    CShownBox* pRecord = pShown.get();
    pShown->m_pAction = OnNextModal(
        [pRecord](QWidget* pModal)
        {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            if (pBox == nullptr)
            {
                ADD_FAILURE() << "the modal window is not a message box";
                pModal->close();
                return;
            }
            pRecord->m_bShown = true;
            pRecord->m_strText = pBox->text();
            pRecord->m_strTitle = pBox->windowTitle();
            pRecord->m_icon = pBox->icon();
            pBox->button(QMessageBox::Ok)->click();
        },
        pOwner);
    return pShown;
}

// While it lives, closes any modal window still open after 10 seconds and fails the test, so
// that a script that forgot to close its dialog cannot hang the run.
class CModalWatchdog
{
public:
    CModalWatchdog()
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         []
                         {
                             if (QWidget* pModal = QApplication::activeModalWidget())
                             {
                                 ADD_FAILURE() << "a modal window was left open: "
                                               << pModal->objectName().toStdString();
                                 pModal->close();
                             }
                         });
        m_timer.start(10000);
    }

private:
    QTimer m_timer;
};
