/*
 * Replaces a shared file whole and keeps its writers one at a time. TravaArquivo takes an
 * exclusive flock on the folder of the file's resolved path and retries until a deadline.
 * substituiArquivo writes a hidden temporary file beside the target, syncs it, renames it over the
 * target and then syncs the folder. A writer holds a TravaArquivo around its read of the file and
 * its substituiArquivo call, as IniFile::save does.
 */
#include "data/gravacaoarquivo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <cerrno>
#include <cstring>

namespace qx {

Q_LOGGING_CATEGORY(lcGravacao, "qx.data")

namespace {

QString motivo(const QString& caminho, int codigo) {
    return caminho + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(codigo));
}

// The loop is needed because write may store fewer bytes than asked. An interrupted call is
// retried, and a zero return counts as a failure so the loop cannot spin forever.
bool escreveTudo(int fd, const QByteArray& bytes) {
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        feito += n;
    }
    return true;
}

// Syncing the folder makes the rename itself durable. A folder that cannot be opened is skipped,
// since the new file is already in place by then.
void sincronizaPasta(const QString& pasta) {
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

TravaArquivo::TravaArquivo(const QString& arquivo, int esperaMs) {
    // The lock is taken on the folder of the resolved file, so a symbolic link and its target name
    // the same lock.
    const QString pasta = QFileInfo(arquivoReal(arquivo)).absolutePath();
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcGravacao) << motivo(pasta, errno) << "- writing without the writers' lock";
        m_livre = true;
        return;
    }
    QDeadlineTimer prazo(esperaMs);
    // Each attempt is non-blocking and they repeat every 5 ms until the deadline. EWOULDBLOCK
    // means another holder has the lock; any other error means the folder cannot be locked at all.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            qCWarning(lcGravacao) << motivo(pasta, errno) << "- writing without the writers' lock";
            ::close(fd);
            m_livre = true;
            return;
        }
        if (prazo.hasExpired()) {
            m_erro = arquivo + QStringLiteral(": outro programa está gravando o arquivo");
            ::close(fd);
            return;
        }
        QThread::msleep(5);
    }
    m_fd = fd;
}

TravaArquivo::~TravaArquivo() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

QString arquivoReal(const QString& caminho) {
    const QString real = QFileInfo(caminho).canonicalFilePath();
    return real.isEmpty() ? caminho : real;
}

Sucesso substituiArquivo(const QString& caminho, const QByteArray& bytes) {
    const QString destino = arquivoReal(caminho);
    const QFileInfo info(destino);
    // The temporary file lives in the target's folder so that rename stays on one file system and
    // replaces the target in one step. mkostemp fills the six X's with a unique suffix.
    QByteArray modelo = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                          QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    auto falha = [](const QString& arquivo, int codigo) { return Sucesso(Falha(motivo(arquivo, codigo))); };
    if (fd < 0) return falha(destino, errno);
    struct stat atual {};
    if (::stat(QFile::encodeName(destino).constData(), &atual) == 0) {
        ::fchmod(fd, atual.st_mode & 07777);
        if (::geteuid() == 0 && ::fchown(fd, atual.st_uid, atual.st_gid) != 0) {
            // the file then belongs to root; its permissions still hold
        }
    } else {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    const bool escrito = escreveTudo(fd, bytes) && ::fsync(fd) == 0;
    // The code is saved before close, which may overwrite errno. A failing close reports its own
    // code instead.
    const int codigo = errno;
    if (::close(fd) != 0 || !escrito) {
        ::unlink(modelo.constData());
        return falha(destino, escrito ? errno : codigo);
    }
    if (::rename(modelo.constData(), QFile::encodeName(destino).constData()) != 0) {
        const int e = errno;
        ::unlink(modelo.constData());
        return falha(destino, e);
    }
    sincronizaPasta(info.absolutePath());
    return {};
}

}  // namespace qx
