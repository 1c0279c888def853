/*
 * Starts socat with two raw, echo-free pseudo-terminals and waits up to five seconds for it to
 * report both device paths, which it stores in a and b. ok() tells whether both paths were found,
 * so a test can skip when socat is missing or slow. The test hands a to the code under test and
 * opens b itself with abreB. It then writes frames with escreveB and drains what comes back with
 * leB. The destructor closes b and then stops socat, first with terminate and then with kill.
 */
#pragma once
// A pair of linked pseudo-terminals made by socat, and a raw POSIX end for
// playing the indicator from a test.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

class SocatPar {
public:
    SocatPar() {
        // Without socat on the PATH, the constructor returns with a and b empty, so ok() is false.
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start(QStringLiteral("socat"),
                     {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                      QStringLiteral("pty,raw,echo=0")});
        if (!m_proc.waitForStarted(5000)) return;
        QByteArray err;
        QElapsedTimer t;
        t.start();
        // Each pass rescans all the stderr text gathered so far, so a path split across two reads
        // is still found. The pair is taken only once socat also reports that its transfer loop
        // has started, so both ends can already carry bytes.
        static const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
        while (t.elapsed() < 5000) {
            m_proc.waitForReadyRead(200);
            err += m_proc.readAllStandardError();
            QStringList achados;
            for (auto it = re.globalMatch(QString::fromLatin1(err)); it.hasNext();)
                achados << it.next().captured(1);
            if (achados.size() >= 2 && err.contains("starting data transfer loop")) {
                a = achados[0];
                b = achados[1];
                break;
            }
        }
    }
    ~SocatPar() {
        fechaB();
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(2000)) m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    bool ok() const { return !a.isEmpty() && !b.isEmpty(); }

    // The far end, opened raw and non-blocking.
    bool abreB() {
        m_fd = ::open(b.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) return false;
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
        return true;
    }
    void fechaB() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int fdB() const { return m_fd; }
    bool escreveB(const QByteArray& d) {
        // A short write counts as a failure, like -1 does; on this non-blocking descriptor, a full
        // pty buffer can cause either.
        return m_fd >= 0 && ::write(m_fd, d.constData(), size_t(d.size())) == d.size();
    }
    QByteArray leB() {
        QByteArray out;
        char buf[512];
        ssize_t n;
        while (m_fd >= 0 && (n = ::read(m_fd, buf, sizeof buf)) > 0) out.append(buf, n);
        return out;
    }

    QString a, b;

private:
    QProcess m_proc;
    int m_fd = -1;
};
