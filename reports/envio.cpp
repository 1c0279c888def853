/*
 * Sends print jobs through CUPS. enviaAgora picks the queue, checks it exists, is not stopped and
 * accepts jobs, then creates a job, writes the whole payload as one raw or PDF document and
 * finishes it. It answers with the job number or a message ending with CUPS's last error.
 * EnvioCups runs each send on its own QThread and returns the result to its own thread through a
 * queued call. m_threads lists the threads until each finishes.
 */
#include "reports/envio.h"

#include <cups/cups.h>

#include <QThread>

namespace qx::rel {

namespace {

QString textoCups() { return QString::fromUtf8(cupsLastErrorString()); }

QString opcao(const cups_dest_t* d, const char* nome) {
    return QString::fromUtf8(cupsGetOption(nome, d->num_options, d->options));
}

// Why a queue cannot take a job now, empty when it can.
QString motivoRecusa(const QString& fila) {
    // A null destination means no queue by that name. The destination is freed before returning on
    // every other path.
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, fila.toUtf8().constData(), nullptr);
    if (!d) return QStringLiteral("A impressora \"%1\" não existe no sistema de impressão.").arg(fila);
    QString motivo;
    const QString detalhe = opcao(d, "printer-state-message");
    // Printer state 5 is IPP's "stopped". A stopped queue is reported before one that rejects
    // jobs.
    if (opcao(d, "printer-state") == QLatin1String("5"))
        motivo = QStringLiteral("A impressora \"%1\" está parada; nada foi impresso.").arg(fila);
    else if (opcao(d, "printer-is-accepting-jobs") == QLatin1String("false"))
        motivo =
            QStringLiteral("A impressora \"%1\" não está aceitando trabalhos; nada foi impresso.").arg(fila);
    // The printer's state message is added only to a refusal, so a queue that takes jobs still
    // gives an empty string.
    if (!motivo.isEmpty() && !detalhe.isEmpty()) motivo += QLatin1Char(' ') + detalhe;
    cupsFreeDests(1, d);
    return motivo;
}

}  // namespace

QString impressoraPadrao() {
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!d) return {};
    const QString nome = QString::fromUtf8(d->name);
    cupsFreeDests(1, d);
    return nome;
}

Resultado<int> enviaAgora(const Trabalho& t) {
    // An empty queue name means the default queue. When there is no default either, the send fails
    // before contacting any queue.
    const QString fila = t.impressora.isEmpty() ? impressoraPadrao() : t.impressora;
    if (fila.isEmpty())
        return Falha(QStringLiteral("Nenhuma impressora configurada no sistema de impressão."));
    if (const QString m = motivoRecusa(fila); !m.isEmpty()) return Falha(m);
    const QByteArray nome = fila.toUtf8();
    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), t.titulo.toUtf8().constData(), 0, nullptr);
    const QString falhou = QStringLiteral("A impressora \"%1\" recusou o trabalho: ").arg(fila);
    // A job number of zero or less means CUPS refused to create the job.
    if (job <= 0) return Falha(falhou + textoCups());
    const char* formato = t.bruto ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF;
    // The final 1 marks this as the job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), job, t.titulo.toUtf8().constData(), formato,
                          1) != HTTP_STATUS_CONTINUE)
        return Falha(falhou + textoCups());
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, t.dados.constData(), size_t(t.dados.size())) !=
        HTTP_STATUS_CONTINUE) {
        // After a failed write the document is closed and the job cancelled, so no partial job
        // stays queued.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        return Falha(falhou + textoCups());
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData()) != IPP_STATUS_OK)
        return Falha(falhou + textoCups());
    return job;
}

EnvioCups::~EnvioCups() {
    // The connections to this object go with it: the threads still listed are waited for and deleted here.
    for (QThread* t : m_threads) {
        // Each thread gets up to ten seconds, and only the threads that have finished are deleted
        // here.
        t->wait(10000);
        if (t->isFinished()) delete t;
    }
}

void EnvioCups::envia(const Trabalho& trabalho, Fim fim) {
    // The job and the callback are copied into the thread, so the caller's objects may go at once.
    QThread* th = QThread::create([this, trabalho, fim = std::move(fim)]() mutable {
        const Resultado<int> r = enviaAgora(trabalho);
        // The queued call runs fim and then emits enviado on this object's thread.
        QMetaObject::invokeMethod(
            this,
            [this, r, fim = std::move(fim)] {
                if (fim) fim(r);
                emit enviado();
            },
            Qt::QueuedConnection);
    });
    m_threads.append(th);
    // With this as context, the cleanup runs on the object's thread. It takes the thread off the
    // list before deleteLater, so pendentes drops as each send ends.
    connect(th, &QThread::finished, this, [this, th] {
        m_threads.removeOne(th);
        th->deleteLater();
    });
    th->start();
}

}  // namespace qx::rel
