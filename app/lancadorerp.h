#pragma once
// The ERP launcher: asks the ZUNQ ERP to open one of its functions (a registry, the reindexing, an
// invoice). The ERP is a configured external program started with QProcess; it receives six of the seven
// values of its call as arguments, in the call's order without the password:
//     <program> <login> <company number> <option> <caller token> <extra 1> <extra 2>
// and the master password as the first line of its standard input, so that it never shows in a process
// list. Settings in Balanca.ini: [ERP] Programa (the program) and [ERP] Senha (the master password,
// kept scrambled).

#include <QString>
#include <QStringList>

namespace qx {

class OperatorDialogs;
class TDM;

// The company number passed to the ERP, from the last three characters c1 c2 c3 of the data directory
// (a trailing separator does not count): c1 a digit other than "0" gives c1 c2 c3; c1 not a digit and c2
// a digit other than "0" gives c2 c3; neither a digit gives c3; a tested "0" gives the whole directory.
QString numeroEmpresaErp(const QString& diretorioDados);

// The seam the windows call; tests replace it or use the real one with a fake program.
class LancadorErp {
public:
    virtual ~LancadorErp() = default;
    // ExecutaQXZUNQxHarbour: flag and description are not passed on. False when the ERP could not be
    // started (the error has been shown).
    virtual bool ExecutaQXZUNQxHarbour(const QString& opcao, bool flag, const QString& descricao,
                                       const QString& extra1 = {}, const QString& extra2 = {}) = 0;
};

// What one launch hands to the program.
struct ChamadaErp {
    QString programa;
    QStringList argumentos;
    QString senha;
};

class LancadorProcessoErp : public LancadorErp {
public:
    // The caller token the ERP expects from this program.
    static constexpr const char* kTokenChamador = "QXBAL";

    LancadorProcessoErp(TDM& dm, OperatorDialogs& dialogs);

    bool ExecutaQXZUNQxHarbour(const QString& opcao, bool flag, const QString& descricao,
                               const QString& extra1 = {}, const QString& extra2 = {}) override;

    // The call as it would be made now, from the data module's settings.
    ChamadaErp montaChamada(const QString& opcao, const QString& extra1, const QString& extra2) const;
    // Starts the program detached, the password on its standard input; empty or the reason of failure.
    static QString inicia(const ChamadaErp& chamada);

private:
    TDM& m_dm;
    OperatorDialogs& m_dialogs;
};

}  // namespace qx
