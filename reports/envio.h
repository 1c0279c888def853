#pragma once
// Jobs to the printer system (CUPS): a PDF of a page report or the raw bytes of a dot-matrix page, to the
// queue named or to the default one. The sending runs off the caller's thread; the answer comes back on the
// thread of the sender object as a result carrying the job number or the message for the operator.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "data/resultado.h"

class QThread;

namespace qx::rel {

struct Trabalho {
    QString impressora;  // empty: the default queue
    QString titulo;
    QByteArray dados;
    bool bruto = false;  // raw bytes for a dot-matrix printer; otherwise a PDF
};

// The default queue of the printer system, empty when there is none.
QString impressoraPadrao();
// Sends one job and waits for the printer system to accept it: the job number, or why it was refused
// (no printer, a stopped queue, a queue that rejects jobs, the server down). Blocks: not on the UI thread.
Resultado<int> enviaAgora(const Trabalho& trabalho);

class EnvioCups : public QObject {
    Q_OBJECT
public:
    using Fim = std::function<void(const Resultado<int>&)>;
    explicit EnvioCups(QObject* parent = nullptr) : QObject(parent) {}
    ~EnvioCups() override;  // waits for the jobs still being sent

    // Sends on a thread of its own; fim runs on this object's thread.
    void envia(const Trabalho& trabalho, Fim fim);
    int pendentes() const { return int(m_threads.size()); }

signals:
    void enviado();

private:
    QList<QThread*> m_threads;
};

}  // namespace qx::rel
