#pragma once
// The installer's work: the database file when it does not exist, the four
// tables when missing, and on request the support account and two demo users
// (an administrator with every command and an operator with fewer).

#include <QString>
#include <QStringList>

#include "access/configuracaoacesso.h"
#include "data/resultado.h"

namespace qx {

class Clock;

struct OpcoesInstalacao {
    bool demo = false;
    QString senhaAdmin, senhaOperador;  // demo passwords (never printed)
};

// The commands the demo operator gets.
QStringList comandosOperadorDemo();

// Progress lines go to relato (no password ever); a failure carries the reason.
Sucesso instalaAcesso(const ConfiguracaoAcesso& cfg, const OpcoesInstalacao& op, const Clock& clock,
                      QStringList* relato = nullptr);

}  // namespace qx
