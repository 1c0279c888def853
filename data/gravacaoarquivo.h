#pragma once
// Writing a small file that several programs share (Balanca.ini): one writer
// at a time through a lock file beside it, and the file replaced in one step,
// so that a reader or a crash never sees half a file.

#include <QByteArray>
#include <QString>

#include "data/resultado.h"

namespace qx {

// An exclusive lock held while the object lives, taken by every writer of the
// file around its read-modify-write. It is a lock on the file's folder, so
// that it leaves no file behind and holds across the replacement of the file;
// it is released when the process ends, also by a crash, and two objects of
// one process exclude each other too. Where the folder cannot be locked (a
// file system without locks), the writer goes on without it: the replacement
// in one step still keeps the file whole.
class TravaArquivo {
public:
    explicit TravaArquivo(const QString& arquivo, int esperaMs = 5000);
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;
    bool ok() const { return m_fd >= 0 || m_livre; }
    const QString& erro() const { return m_erro; }

private:
    int m_fd = -1;
    bool m_livre = false;  // no lock to be had: go on without it
    QString m_erro;
};

// The file a path names, through symbolic links (the path itself when absent).
QString arquivoReal(const QString& caminho);

// Replaces the file with bytes: a new file in the same folder, written and
// synced, renamed over the old one, the folder synced. An existing file keeps
// its permissions (and its owner when run as root); a new one gets only read
// and write for its owner.
// A failure names the file and the reason.
Sucesso substituiArquivo(const QString& caminho, const QByteArray& bytes);

}  // namespace qx
