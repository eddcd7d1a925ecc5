/*
 * Closes the panel directly, after a save or once the user gives up the changes, through callbacks
 * that may each be unset.
 */
#include "Features/FileEditor/ViewModels/FileEditorClosing.h"

FileEditorClosing::FileEditorClosing(Steps steps, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
{
}

void FileEditorClosing::requestClose()
{
    // Without an isDirty step the text counts as clean.
    if (m_steps.isDirty && m_steps.isDirty())
        setShowDiscardConfirm(true);
    else
        close();
}

void FileEditorClosing::saveAndClose()
{
    // Hidden before saving, so a failed save leaves the panel open without the question.
    setShowDiscardConfirm(false);
    if (m_steps.save && m_steps.save())
        close();
}

void FileEditorClosing::discardAndClose()
{
    setShowDiscardConfirm(false);
    close();
}

void FileEditorClosing::cancelClose()
{
    setShowDiscardConfirm(false);
}

void FileEditorClosing::close()
{
    if (m_steps.close)
        m_steps.close();
}

void FileEditorClosing::setShowDiscardConfirm(bool show)
{
    if (m_showDiscardConfirm == show)
        return;
    m_showDiscardConfirm = show;
    Q_EMIT showDiscardConfirmChanged();
}
