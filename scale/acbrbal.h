#pragma once
// TACBrBAL: the scale component. It owns a serial device, the driver of the
// chosen indicator model and a monitor timer, and raises OnLePeso (the signal
// lePeso) after each reading. What can fail returns Sucesso with the
// component's own message; nothing here throws.

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <memory>
#include <optional>

#include "scale/linhaserial.h"
#include "scale/scalesettings.h"
#include "scale/textlog.h"

namespace qx {

// Thirteen values, in this order: the ordinal is part of the stored property.
enum TACBrBALModelo {
    balNenhum,
    balFilizola,
    balToledo,
    balToledo2180,
    balUrano,
    balLucasTec,
    balMagna,
    balDigitron,
    balMagellan,
    balSaturno,
    balJundiai,
    balAlphaDigital,
    balToledo9091
};
inline constexpr int kQuantidadeModelos = 13;

inline const QString kErroModeloAtivo = QStringLiteral("Não é possível mudar o Modelo com ACBrBAL Ativo");
inline const QString kErroPortaAtiva = QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo");
inline const QString kErroPortaNaoDefinida = QStringLiteral("Porta não definida");
inline const QString kErroDonoDriver = QStringLiteral("Essa Classe deve ser instanciada por TACBrBAL");

// The component's serial device: line settings, open/close, waiting bytes,
// timed packet read, send.
class DispositivoSerial {
public:
    DispositivoSerial();
    QString porta() const { return m_linha.porta; }
    void setPortaInterna(const QString& p) { m_linha.porta = p; }
    void setPortasCom(const QMap<QString, QString>& m) { m_portasCom = m; }
    QString caminho() const;

    Sucesso setBaud(qint32 baud);
    Sucesso setDataBits(int bits);
    void setParidade(QSerialPort::Parity p) { m_linha.paridade = p; }
    void setStopBits(QSerialPort::StopBits s) { m_linha.stopBits = s; }
    void setHandshake(QSerialPort::FlowControl f, bool dtr, bool rts);
    void linhaPadrao();  // 9600 8N1, no handshake
    const LinhaSerial& linha() const { return m_linha; }

    Sucesso abre();
    void fecha();
    bool ativo() const { return m_porta.isOpen(); }
    const QStringList& avisos() const { return m_avisos; }
    qint64 bytesRecebidos();
    void limpaEntrada();
    bool envia(const QByteArray& dados);
    // Waits up to timeoutMs for the first byte, then takes every byte held
    // (bounded); nullopt when nothing arrived.
    std::optional<QByteArray> lePacote(int timeoutMs);

private:
    QSerialPort m_porta;
    LinhaSerial m_linha;
    QMap<QString, QString> m_portasCom;
    QStringList m_avisos;
};

class TACBrBAL;

// TACBrBALClass: the base driver, carrying the Saturno and Jundiaí protocols.
class TACBrBALClass {
public:
    explicit TACBrBALClass(TACBrBAL& dono);
    virtual ~TACBrBALClass() = default;

    virtual Sucesso AbrirBalanca();
    virtual void FecharBalanca();
    virtual QString SolicitarPeso(int timeoutMs);
    virtual void LerResposta(int timeoutMs);

    virtual QString NomeModelo() const { return QStringLiteral("Não Definida"); }
    bool Aberta() const { return m_aberta; }
    const QString& PesoLido() const { return m_pesoLido; }
    const QByteArray& RespostaLida() const { return m_respostaLida; }

protected:
    void mostraNoLog();
    TACBrBAL& m_dono;
    bool m_aberta = false;
    QString m_pesoLido = QStringLiteral("0");
    QByteArray m_respostaLida;
};

class TACBrBALToledo : public TACBrBALClass {
public:
    using TACBrBALClass::TACBrBALClass;
    void LerResposta(int timeoutMs) override;
    QString NomeModelo() const override { return QStringLiteral("Toledo"); }
};

class TACBrBALDigitron : public TACBrBALClass {
public:
    using TACBrBALClass::TACBrBALClass;
    void LerResposta(int timeoutMs) override;
    QString NomeModelo() const override { return QStringLiteral("Digitron"); }
};

class TACBrBAL : public QObject {
    Q_OBJECT
public:
    explicit TACBrBAL(QObject* parent = nullptr);
    ~TACBrBAL() override;

    TACBrBALModelo Modelo() const { return m_modelo; }
    Sucesso setModelo(TACBrBALModelo m);
    QString Porta() const { return m_device.porta(); }
    Sucesso setPorta(const QString& p);
    int Intervalo() const { return m_intervalo; }
    void setIntervalo(int ms);
    bool MonitorarBalanca() const { return m_monitorar; }
    void setMonitorarBalanca(bool on);
    QObject* FormPesagem() const { return m_formPesagem; }
    void setFormPesagem(QObject* f) { m_formPesagem = f; }
    TextLog* MemoTesteCom() const { return m_memo; }
    void setMemoTesteCom(TextLog* log) { m_memo = log; }
    DispositivoSerial& Device() { return m_device; }

    bool Aberta() const { return m_aberta; }
    QString NomeModelo() const { return m_driver->NomeModelo(); }
    TACBrBALClass& driver() { return *m_driver; }
    bool monitorAtivo() const { return m_monitor.isActive(); }

    Sucesso AbrirBalanca();
    void FecharBalanca();
    // One reading; raises lePeso. Fails only when the component cannot be opened.
    Sucesso SolicitarPeso(int timeoutMs);

    // Locale of the Digitron's decimal separator (the system's by default).
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale& l) { m_locale = l; }
    // Settle wait after the request byte (200 ms).
    int esperaMs() const { return m_esperaMs; }
    void setEsperaMs(int ms) { m_esperaMs = ms; }

signals:
    // OnLePeso(Peso, Resposta).
    void lePeso(const QString& peso, const QByteArray& resposta);

private:
    void criaDriver();
    void aplicaIntervalo();
    void monitorTick();

    DispositivoSerial m_device;
    std::unique_ptr<TACBrBALClass> m_driver;
    TACBrBALModelo m_modelo = balNenhum;
    int m_intervalo = 200;
    bool m_monitorar = false;
    bool m_aberta = false;
    QPointer<QObject> m_formPesagem;
    TextLog* m_memo = nullptr;
    QTimer m_monitor;
    QLocale m_locale;
    int m_esperaMs = 200;
};

// The driver model a Modelo setting selects; nullopt leaves the component's.
std::optional<TACBrBALModelo> modeloDriver(ModeloBalanca modelo);

}  // namespace qx
