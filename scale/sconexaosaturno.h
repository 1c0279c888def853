#pragma once
// sConexaoSaturno: the calls into the scale library of model "6". The library
// is loaded by name at run time; its twelve exports take no arguments and
// return a double. A library that cannot be loaded, or lacks an export,
// answers like a port that fails: false, or -1 for a reading.

#include <QLibrary>
#include <QString>
#include <array>

#include "data/resultado.h"

namespace qx {

class SConexaoSaturno {
public:
    using Funcao = double (*)();

    SConexaoSaturno() = default;
    SConexaoSaturno(const SConexaoSaturno&) = delete;
    SConexaoSaturno& operator=(const SConexaoSaturno&) = delete;

    // Name or path of the library (a setting); loading happens on first use.
    void setBiblioteca(const QString& nome);
    QString biblioteca() const { return m_nome; }
    bool carregada() const { return m_carregada; }
    // Loads the library when not tried yet; fails, naming it, when it cannot be loaded.
    Sucesso disponivel() {
        carrega();
        return m_carga;
    }

    bool AbreComSaturno(int porta);
    bool FechaComSaturno(int porta);
    double LePesoSaturno(int porta);

    // The library port in use (0 until set).
    int PortaSaturno = 0;

private:
    bool carrega();
    double chama(int tabela, int porta, double seFalhar);

    QString m_nome;
    QLibrary m_lib;
    bool m_tentou = false;
    bool m_carregada = false;
    Sucesso m_carga;  // the outcome of the one load
    // [0] AbreComN, [1] FechaComN, [2] LePesoN; index porta-1.
    std::array<std::array<Funcao, 4>, 3> m_funcoes{};
};

// The library port a component port names: its fourth character as a digit
// ("COM3" gives 3), 0 when there is none.
int portaSaturnoDe(const QString& portaComponente);

}  // namespace qx
