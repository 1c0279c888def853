/*
 * Sends a plain text message without attachments: checks the settings and the recipients, builds
 * the MIME bytes on the calling thread, then connects and sends on a worker thread.
 */
#include "mail/emailtexto.h"

#include "data/seams/clock.h"
#include "data/tdm.h"
#include "mail/emailticket.h"
#include "mail/foradainterface.h"
#include "mail/mensagemmime.h"
#include "mail/validaemail.h"

namespace qx {

Sucesso enviaEmailTexto(const TDM& dm, const QString& para, const QString& assunto, const QString& corpo) {
    const ConfiguracaoSmtp cfg = EmailTicket::configuracaoSmtp(dm);
    // Whitespace-only login or password counts as missing here.
    if (cfg.host.isEmpty() || cfg.login.trimmed().isEmpty() || cfg.senha.trimmed().isEmpty())
        return Falha(msgEmail::kSemConfiguracao);
    MensagemEmail m;
    // Without a company e-mail, the trimmed SMTP login is the sender.
    m.remetente = dm.DadosSisEmail.trimmed().isEmpty() ? cfg.login.trimmed() : dm.DadosSisEmail.trimmed();
    m.nomeRemetente = dm.DadosSisEmpresa;
    m.destinatarios = limpaDestinatarios(para);
    // The cleaned list must not be empty and the raw text must also pass validation.
    if (m.destinatarios.isEmpty() || !validaEmailsSplit(para))
        return Falha(QStringLiteral("E-mail de destino inválido!"));
    m.assunto = assunto;
    m.corpo = corpo;
    m.data = dm.clock().now();
    m.separador = novoSeparador();
    m.idMensagem = novoIdMensagem(m.remetente.section(QLatin1Char('@'), 1));
    const QByteArray bytes = montaMensagemMime(m);
    // The client is created and destroyed inside the work, so the connection, the sending and the
    // QUIT all happen off the calling thread.
    return executaForaDaInterface([&] {
        ClienteSmtp smtp(cfg);
        if (Sucesso r = smtp.conecta(); !r) return r;
        return smtp.envia(m.remetente, m.destinatarios, bytes);
    });
}

}  // namespace qx
