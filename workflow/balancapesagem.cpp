/*
 * Drives the ticket window's scale connection for three weighing forms (Automatica, Manual,
 * Socket) and, inside the automatic form, for three roads chosen by the configured model: a raw
 * serial port, a library polled by the tmSaturno timer, or the TACBrBAL driver. FormCreate opens
 * the road from the settings, FormActivate, GaranteConexaoBalanca and novoTicket reconnect, and
 * DesconectaBalanca closes it and zeroes the live weight. FormaPesagem and BalancaConectada (-1
 * connected, 0 not) are the shared state each step reads and writes. Every weight shown passes
 * through definePesoAtual, whose change hook copies it into the gross when allowed; MostraPeso and
 * the timer then recompute the net.
 */
#include "workflow/balancapesagem.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>

#include "scale/protocolos.h"

namespace qx {

Q_LOGGING_CATEGORY(lcRoad, "qx.workflow.road")

namespace {
constexpr auto A = FormaPesagem::Automatica;
constexpr auto M = FormaPesagem::Manual;
constexpr auto S = FormaPesagem::Socket;
constexpr auto PortaBruta = EstradaPeso::PortaBruta;
constexpr auto Biblioteca = EstradaPeso::Biblioteca;
}  // namespace

// Registers itself as the devices' weighing window; the destructor and FormClose clear that
// registration only while it still points here, so a window registered later is not unset.
BalancaPesagem::BalancaPesagem(DispositivosBalanca& d, VisaoPesos& pesos, VisaoTerminal& terminal,
                               OperatorDialogs& dialogs, QObject* parent)
    : QObject(parent), m_disp(d), m_painel(pesos), m_dialogs(dialogs), m_terminal(pesos, terminal) {
    // A repeating timer: each tick polls one library weight, and it is started with the configured
    // TempoIntervalo.
    m_tmSaturno.setSingleShot(false);
    connect(&m_tmSaturno, &QTimer::timeout, this, &BalancaPesagem::tmSaturnoTimer);
    m_disp.setJanelaPesagem(this);
}

BalancaPesagem::~BalancaPesagem() {
    if (m_disp.janelaPesagem() == this) m_disp.setJanelaPesagem(nullptr);
}

PerfilModelo BalancaPesagem::perfil() const { return m_disp.settings().perfil(); }

FormaPesagem BalancaPesagem::formaConfigurada() const { return m_disp.settings().PesagemAut; }

EstradaPeso BalancaPesagem::estrada() const { return perfil().estrada; }

bool BalancaPesagem::reconecta() const { return perfil().reconecta; }

// The form drops to Manual for this window only; the settings keep PesagemAut, so the next window
// tries the scale again.
void BalancaPesagem::modoManualPorFalha() {
    m_dialogs.messageBox(kMsgErroComunicacao, MsgKind::Information, BtnOk);
    FormaPesagem = M;
}

void BalancaPesagem::FormCreate() {
    const ScaleSettings& s = m_disp.settings();
    // The window starts in the configured form; a failed open below demotes it to Manual, after
    // which the socket step is skipped too.
    FormaPesagem = s.PesagemAut;
    TACBrBAL& bal = m_disp.ACBrBAL1();
    // Outside the raw-port road the driver object is given this window as its weighing form and no
    // test memo.
    if (estrada() != PortaBruta) {
        bal.setFormPesagem(this);
        bal.setMemoTesteCom(nullptr);
    }
    if (FormaPesagem == A) {
        if (estrada() == PortaBruta) {
            ComPortBruta& porta = m_disp.ComPort1();
            // Closing first makes the open start from a known state even when the port was left
            // open.
            porta.fecha();
            const Sucesso aberta = porta.abre();
            m_painel.statusConexao(porta.estaAberta());
            if (!porta.estaAberta()) {
                qCWarning(lcRoad) << aberta.erro();
                modoManualPorFalha();
                porta.fecha();
            } else if (!porta.avisos().isEmpty()) {
                m_dialogs.messageBox(porta.avisos().join(QLatin1Char('\n')), MsgKind::Information, BtnOk);
            }
        } else if (estrada() == Biblioteca) {
            SConexaoSaturno& lib = m_disp.sConexaoSaturno();
            lib.PortaSaturno = portaSaturnoDe(bal.Porta());
            const bool aberta = lib.AbreComSaturno(lib.PortaSaturno);
            m_painel.statusConexao(aberta);
            if (aberta) {
                // -1 marks the library as connected, which FormActivate and ConectaBalanca check
                // before opening it again.
                BalancaConectada = -1;
                m_tmSaturno.start(s.TempoIntervalo);
            } else {
                BalancaConectada = 0;
                modoManualPorFalha();
                lib.FechaComSaturno(lib.PortaSaturno);
                m_tmSaturno.stop();
            }
        } else {
            bal.FecharBalanca();
            bal.setIntervalo(s.TempoIntervalo);
            bal.setMonitorarBalanca(true);
            Sucesso lida = bal.AbrirBalanca();
            // The driver road counts as connected only when the open succeeds and a first weight
            // request succeeds as well.
            if (lida) lida = bal.SolicitarPeso(500);
            m_painel.statusConexao(lida.ok());
            if (!lida) {
                qCWarning(lcRoad) << lida.erro();
                modoManualPorFalha();
                bal.FecharBalanca();
            } else if (!bal.Device().avisos().isEmpty()) {
                m_dialogs.messageBox(bal.Device().avisos().join(QLatin1Char('\n')), MsgKind::Information,
                                     BtnOk);
            }
        }
    }
    if (FormaPesagem == S) iniciaSocket(true);
}

void BalancaPesagem::FormActivate() {
    if (FormaPesagem == A) {
        // On activation only a library already marked connected is left alone; every other
        // automatic road reconnects when the model allows it.
        const bool bibliotecaConectada = estrada() == Biblioteca && BalancaConectada == -1;
        if (!bibliotecaConectada && reconecta()) ConectaBalanca();
    } else if (FormaPesagem == S) {
        iniciaSocket(true);
    }
}

void BalancaPesagem::FormClose() {
    DesconectaBalanca();
    m_tmSaturno.stop();
    if (m_disp.janelaPesagem() == this) m_disp.setJanelaPesagem(nullptr);
}

void BalancaPesagem::ConectaBalanca() {
    if (FormaPesagem == S) {
        m_painel.setSeletor(SelSocket);
        iniciaSocket(false);
        BalancaConectada = -1;
        return;
    }
    if (FormaPesagem != A) {
        m_painel.setSeletor(SelManual);
        return;
    }
    // A model without reconnection keeps whatever state it already had.
    if (!reconecta()) return;
    if (estrada() == PortaBruta) {
        ComPortBruta& porta = m_disp.ComPort1();
        if (!porta.estaAberta()) (void)porta.abre();  // the failure shows as a closed port
        BalancaConectada = porta.estaAberta() ? -1 : 0;
    } else if (estrada() == Biblioteca) {
        // The library road acts only when marked disconnected, and stops the timer before touching
        // the port.
        if (BalancaConectada == 0) {
            SConexaoSaturno& lib = m_disp.sConexaoSaturno();
            m_tmSaturno.stop();
            // A library that cannot be loaded, or a port outside 1 to 4, has no port to
            // hold open: go on to the open, which fails, instead of counting the
            // failed close as "still open".
            const bool portaValida = lib.PortaSaturno >= 1 && lib.PortaSaturno <= 4;
            // Example: port 2 with the library loaded and a close that returns false keeps -1
            // without opening; port 0 goes straight to the open.
            if (portaValida && lib.disponivel() && !lib.FechaComSaturno(lib.PortaSaturno)) {
                BalancaConectada = -1;
            } else {
                BalancaConectada = lib.AbreComSaturno(lib.PortaSaturno) ? -1 : 0;
            }
        }
    } else {
        TACBrBAL& bal = m_disp.ACBrBAL1();
        // A failed open is only logged at debug level; Aberta() alone decides the connection
        // state.
        if (const Sucesso aberta = bal.AbrirBalanca(); !aberta) qCDebug(lcRoad) << aberta.erro();
        BalancaConectada = bal.Aberta() ? -1 : 0;
    }
    if (BalancaConectada == -1) {
        m_painel.setSeletor(SelAutomatica);
        m_tmSaturno.start(m_disp.settings().TempoIntervalo);
    }
    m_painel.statusConexao(BalancaConectada == -1);
}

void BalancaPesagem::DesconectaBalanca() {
    // Resetting the state first means a later esperaPesoEstavel sees no movement and does not wait
    // on a stale reading.
    estadoPeso(EstadoPeso::Desconhecido);
    if (FormaPesagem == A) {
        if (estrada() == PortaBruta) {
            m_disp.ComPort1().fecha();
            BalancaConectada = 0;
        } else if (estrada() == Biblioteca) {
            // The library is closed only when marked connected; a failed close leaves it marked
            // -1.
            if (BalancaConectada == -1) {
                m_tmSaturno.stop();
                SConexaoSaturno& lib = m_disp.sConexaoSaturno();
                BalancaConectada = lib.FechaComSaturno(lib.PortaSaturno) ? 0 : -1;
            }
        } else {
            m_disp.ACBrBAL1().FecharBalanca();
            BalancaConectada = 0;
        }
    } else if (FormaPesagem == S) {
        m_disp.S_Server().fecha();
        BalancaConectada = 0;
    }
    // Going through definePesoAtual runs the change hook when the shown weight was not already
    // "0".
    definePesoAtual(QStringLiteral("0"));
}

void BalancaPesagem::GaranteConexaoBalanca() {
    // Already connected: nothing to do; otherwise one connection attempt decides what is shown.
    if (BalancaConectada == -1) return;
    ConectaBalanca();
    if (FormaPesagem == A) {
        // After a failed automatic attempt the selector passes through Desconectado, warns when
        // the model reconnects, and lands on Manual with tare and gross editable, while
        // FormaPesagem itself stays Automatica.
        if (BalancaConectada != -1) {
            m_painel.setSeletor(SelDesconectado);
            if (reconecta()) m_dialogs.messageBox(kMsgPortaDesconectada, MsgKind::Information, BtnOk);
            m_painel.setSeletor(SelManual);
            MudancaPesos editaveis;
            editaveis.taraEditavel = editaveis.brutoEditavel = true;
            m_painel.aplicaPesos(editaveis);
        }
        return;  // connected: ConectaBalanca has shown "Automática"
    }
    m_painel.setSeletor(FormaPesagem == S ? SelSocket : SelManual);
}

void BalancaPesagem::configuraSocket() { iniciaSocket(true); }

bool BalancaPesagem::iniciaSocket(bool relatar) {
    ServidorPeso& srv = m_disp.S_Server();
    // An active server counts as success and is not activated again.
    if (srv.ativo()) {
        m_painel.statusConexao(true);
        return true;
    }
    const Sucesso ativo = srv.ativa(m_disp.settings().PortaSocket);
    m_painel.statusConexao(ativo.ok());
    if (ativo) {
        // Success re-arms the one-time failure box for a later failure.
        m_falhaSocketRelatada = false;
        return true;
    }
    qCWarning(lcRoad) << ativo.erro();
    // Once per window until it works: activation follows the closing of the box,
    // and a box on every activation would never let the operator go.
    if (relatar && !m_falhaSocketRelatada) {
        m_falhaSocketRelatada = true;
        m_dialogs.messageBox(ativo.erro(), MsgKind::Error, BtnOk);
    }
    return false;
}

void BalancaPesagem::cbbComboBPesagemClick() {
    // Manual unlocks the editors only while saving is enabled; Automática or Socket lock them,
    // then the connection follows the choice.
    const CaixaPesos caixa = m_painel.caixaPesos();
    const int item = caixa.seletor;
    if (item == SelManual) {
        FormaPesagem = M;
        if (caixa.gravarHabilitado) editores(true);
    } else if (item == SelAutomatica || item == SelSocket) {
        FormaPesagem = item == SelAutomatica ? A : S;
        editores(false);
    }
    // Every other item, Manual included, disconnects, which also zeroes the live weight.
    if (item == SelAutomatica || item == SelSocket)
        GaranteConexaoBalanca();
    else
        DesconectaBalanca();
}

void BalancaPesagem::cbbComboBPesagemExit() {
    const CaixaPesos caixa = m_painel.caixaPesos();
    const int item = caixa.seletor;
    if (item == SelAutomatica || item == SelSocket) {
        editores(false);
        if (item == SelSocket) iniciaSocket(true);
    } else if (item == SelManual) {
        MudancaPesos m;
        // On leaving Manual the tare stays read-only for a vehicle with a fixed tare; the gross is
        // always editable and enabled.
        m.taraEditavel = !caixa.taraFixa;
        if (!caixa.taraFixa) m.taraHabilitada = true;
        m.brutoEditavel = m.brutoHabilitado = true;
        m_painel.aplicaPesos(m);
    }
}

void BalancaPesagem::novoTicket() {
    // A new ticket starts from a zero live weight; the selector is then set again for the road
    // that is actually open.
    GaranteConexaoBalanca();
    definePesoAtual(QStringLiteral("0"));
    if (FormaPesagem == A) {
        if (estrada() == PortaBruta) {
            if (m_disp.ComPort1().estaAberta()) m_painel.setSeletor(SelAutomatica);
        } else if (estrada() == Biblioteca) {
            // The timer may have been stopped by a failed reconnection, so it is restarted here.
            if (!m_tmSaturno.isActive()) m_tmSaturno.start(m_disp.settings().TempoIntervalo);
            m_painel.setSeletor(SelAutomatica);
        } else if (m_disp.ACBrBAL1().Aberta()) {
            (void)m_disp.ACBrBAL1().SolicitarPeso(500);
            m_painel.setSeletor(SelAutomatica);
        }
    } else if (FormaPesagem == S) {
        m_painel.setSeletor(SelSocket);
    }
}

void BalancaPesagem::definePesoAtual(const QString& texto) {
    // The check compares what the panel reads back before and after, so edtEdBPesoChange runs only
    // when the shown text really differs.
    const QString antes = m_painel.pesoAtual();
    MudancaPesos m;
    m.pesoAtual = texto;
    m_painel.aplicaPesos(m);
    if (m_painel.pesoAtual() != antes) edtEdBPesoChange();
}

void BalancaPesagem::recalculaLiquido() {
    const CaixaPesos caixa = m_painel.caixaPesos();
    const Liquido l = calculaLiquido(caixa.tara, caixa.bruto, caixa.pesoAtual);
    MudancaPesos m;
    // calculaLiquido decides from tare, gross and live weight whether either must be zeroed; only
    // those fields and the net are sent.
    if (l.zeraTara) m.tara = 0;
    if (l.zeraBruto) m.bruto = 0;
    m.liquido = l.liquido;
    m_painel.aplicaPesos(m);
}

void BalancaPesagem::MostraPeso(const QString& texto) {
    definePesoAtual(texto);
    // An empty display is replaced by "0", which runs the change hook again.
    if (m_painel.pesoAtual().isEmpty()) definePesoAtual(QStringLiteral("0"));
    m_painel.repintaPeso();
    recalculaLiquido();
}

void BalancaPesagem::edtEdBPesoChange() {
    m_terminal.pesoMudou();
    const CaixaPesos caixa = m_painel.caixaPesos();
    const int item = caixa.seletor;
    // The live weight becomes the gross only when saving is enabled, the gross field has no focus,
    // the form is Automatica or Socket, the vehicle has a fixed tare, there is no weighing queue
    // and the selector shows Automática or Socket; with FilaPesagem on, the gross is left alone.
    const bool copia = caixa.gravarHabilitado && !caixa.brutoTemFoco &&
                       (FormaPesagem == A || FormaPesagem == S) && caixa.taraFixa &&
                       !m_disp.settings().FilaPesagem && (item == SelAutomatica || item == SelSocket);
    if (copia) {
        MudancaPesos m;
        m.textoBruto = caixa.pesoAtual;
        m_painel.aplicaPesos(m);
    }
}

void BalancaPesagem::tmSaturnoTimer() {
    SConexaoSaturno& lib = m_disp.sConexaoSaturno();
    const double w = lib.LePesoSaturno(lib.PortaSaturno);
    // -1.0 from the library is taken as no reading; the display keeps the last weight.
    if (w == -1.0) return;
    definePesoAtual(numeroLocal(w, m_locale));
    estadoPeso(EstadoPeso::Desconhecido);  // the library gives the weight alone
    recalculaLiquido();
}

void BalancaPesagem::estadoPeso(EstadoPeso estado) {
    // Repeated states are dropped, so the panel and estadoPesoMudou see only transitions; the wait
    // in esperaPesoEstavel ends on that signal.
    if (estado == m_estado) return;
    m_estado = estado;
    MudancaPesos m;
    m.estadoPeso = estado;
    m_painel.aplicaPesos(m);
    emit estadoPesoMudou(estado);
}

bool BalancaPesagem::esperaPesoEstavel(std::optional<int> limiteMs) {
    const ScaleSettings& s = m_disp.settings();
    // No wait when the setting is off, the form is Manual, or the state is Estavel or
    // Desconhecido.
    if (!s.ExigirPesoEstavel || FormaPesagem == M || m_estado != EstadoPeso::EmMovimento) return true;
    // A call made while a wait runs returns false, so a second save does not go on.
    if (m_esperando) return false;
    // Example: EsperaPesoEstavel 5 gives 5000 ms; a negative setting is clamped to 0, so the
    // deadline fires at once.
    const int limite = limiteMs.value_or(qMax(0, s.EsperaPesoEstavel) * 1000);
    QEventLoop laco;
    QTimer prazo;
    prazo.setSingleShot(true);
    connect(&prazo, &QTimer::timeout, &laco, &QEventLoop::quit);
    connect(this, &BalancaPesagem::estadoPesoMudou, &laco, [&laco](EstadoPeso e) {
        if (e == EstadoPeso::Estavel) laco.quit();
    });
    // The window may go while the loop runs: the loop ends with it.
    connect(this, &QObject::destroyed, &laco, &QEventLoop::quit);
    QPointer<BalancaPesagem> vivo(this);
    m_esperando = true;
    prazo.start(limite);
    // The nested loop keeps the window responsive; it ends on the deadline, on a change to
    // Estavel, or on destruction.
    laco.exec();
    // A destroyed window must not touch its members, so it returns false without clearing
    // m_esperando.
    if (!vivo) return false;
    m_esperando = false;
    // A deadline reached while still moving gives false.
    return m_estado == EstadoPeso::Estavel;
}

bool BalancaPesagem::seletorSocket() const { return m_painel.seletor() == SelSocket; }

}  // namespace qx
