#pragma once
// A short text message through the same SMTP path as the ticket e-mail (settings, TLS, worker thread):
// the one-time password of "Esqueci a senha". No dialogs: the caller tells the operator.

#include <QString>

#include "data/resultado.h"

namespace qx {

class TDM;

// From DadosSisEmail (or the SMTP login) named DadosSisEmpresa, to one address; the failure's text in
// Portuguese.
Sucesso enviaEmailTexto(const TDM& dm, const QString& para, const QString& assunto, const QString& corpo);

}  // namespace qx
