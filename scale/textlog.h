#pragma once
// A text log of lines (the communication test window's memo). The window
// implements it with its text box; LogMemoria keeps the lines for tests.

#include <QString>
#include <QStringList>

namespace qx {

class TextLog {
public:
    virtual ~TextLog() = default;
    virtual void limpa() = 0;
    virtual void adiciona(const QString& linha) = 0;
    virtual void repinta() {}
};

class LogMemoria : public TextLog {
public:
    QStringList linhas;
    int limpezas = 0;
    void limpa() override {
        linhas.clear();
        ++limpezas;
    }
    void adiciona(const QString& linha) override { linhas << linha; }
};

}  // namespace qx
