#pragma once
// Whole-file reads and writes for the settings-file tests.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray leArquivo(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool gravaArquivo(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
