#pragma once

#include <QFile>
#include <QString>

#include <memory>

// The step-by-step trace of one Weixin login, in the user's own log folder:
// the file is made anew, only the user may read it, and a link in its place
// is refused rather than followed. It records steps and sizes, never the
// output text, which carries the login code.
class WeixinLoginTrace
{
public:
    // None when the folder or the file cannot be made; the login then runs untraced.
    static std::unique_ptr<WeixinLoginTrace> create(const QString &path);

    // One line: the UTC time in brackets, then the message.
    void write(const QString &message);

private:
    explicit WeixinLoginTrace(int descriptor);

    QFile m_file;
};
