#pragma once
// The devices of the data module: the raw port ComPort1, the scale component
// ACBrBAL1, the weight service S_Server and the scale library, with the
// data-module handlers that route their readings to the ticket window.
// The data module TDM owns one of these for the whole run.

#include <QObject>

#include "scale/acbrbal.h"
#include "scale/comportbruta.h"
#include "scale/protocolos.h"
#include "scale/scalesettings.h"
#include "scale/sconexaosaturno.h"
#include "scale/servidorpeso.h"
#include "scale/textlog.h"

namespace qx {

// Where the readings go: the ticket window's weight logic while a ticket window exists.
class DestinoPeso {
public:
    virtual ~DestinoPeso() = default;
    // Display step shared by the raw frames, the driver event and the socket.
    virtual void MostraPeso(const QString& texto) = 0;
    // Whether the indicator reports the weight just shown as settled; a road that does not
    // know reports Desconhecido.
    virtual void estadoPeso(EstadoPeso /*estado*/) {}
    // The window's selector stands on "Socket".
    virtual bool seletorSocket() const = 0;
};

class DispositivosBalanca : public QObject {
    Q_OBJECT
public:
    explicit DispositivosBalanca(QObject* parent = nullptr);
    ~DispositivosBalanca() override;

    const ScaleSettings& settings() const { return m_settings; }
    // Takes new settings (start-up, settings window); the library name and
    // the COM map follow at once, the ports at their next configuration.
    void setSettings(const ScaleSettings& s);

    // Start-up: the raw port's column for Modelo "7".
    void ConfiguraComportIni(const ScaleSettings& s);
    // Start-up for every other model; fails with the text of the rejected value
    // (start-up reports it and goes on).
    Sucesso ConfiguraACBRIni(const ScaleSettings& s);
    // What the data module does at start-up: one or the other by Modelo.
    Sucesso configuraDispositivo(const ScaleSettings& s);

    // The serial line of the configured model, for the communication test: the raw port
    // (Toledo 9091 frames) or the scale component's device. Opening fails with the port's
    // or the component's message.
    bool linhaBruta() const { return m_settings.perfil().estrada == EstradaPeso::PortaBruta; }
    Sucesso abreLinha();
    bool linhaAberta() const { return linhaBruta() ? m_comPort1.estaAberta() : m_acbrBal1.Aberta(); }
    void fechaLinha();
    QStringList avisosLinha();

    ComPortBruta& ComPort1() { return m_comPort1; }
    TACBrBAL& ACBrBAL1() { return m_acbrBal1; }
    ServidorPeso& S_Server() { return m_server; }
    SConexaoSaturno& sConexaoSaturno() { return m_saturno; }

    // The ticket window's road, while a ticket window exists (it clears itself when it goes).
    void setJanelaPesagem(DestinoPeso* janela) { m_janela = janela; }
    DestinoPeso* janelaPesagem() const { return m_janela; }
    // TesteComAtivo: the communication test window exists; raw frames go to its log.
    bool TesteComAtivo() const { return m_testeComAtivo; }
    void setTesteCom(bool ativo, TextLog* log);

    // Handlers.
    void ComPort1RxChar(const QByteArray& lido);
    void ACBrBAL1LePeso(const QString& peso, const QByteArray& resposta);
    void S_ServerClientRead(const QByteArray& mensagem);

private:
    ScaleSettings m_settings;
    ComPortBruta m_comPort1;
    TACBrBAL m_acbrBal1;
    ServidorPeso m_server;
    SConexaoSaturno m_saturno;
    DestinoPeso* m_janela = nullptr;
    bool m_testeComAtivo = false;
    TextLog* m_logTeste = nullptr;
};

}  // namespace qx
