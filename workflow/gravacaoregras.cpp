/*
 * Holds the rules of a save that write nothing: whether the live scale text reads as a weight,
 * whether the form's fields are complete, and how the form's weight type and form, the queue
 * setting, whether the plate is queued and the scale weight become one decision: refuse with a
 * message and focus, queue with one weight, or complete with both. decidePesagem picks the branch
 * for the type and leaves the weights in the decision. The status of the ticket, whether the silo
 * is decreased and the padding of codes are derived here too, for the save to apply.
 */
#include "workflow/gravacaoregras.h"

namespace qx {

namespace {

// Socket weighing reads the scale as the automatic form does.
bool automatica(FormaPesagem f) { return f == FormaPesagem::Automatica || f == FormaPesagem::Socket; }

const QString kBalancaZero = QStringLiteral("O peso da balança deve ser maior que zero!");

DecisaoPesagem recusa(const QString& mensagem, FocoPesagem foco) {
    DecisaoPesagem d;
    d.acao = AcaoPesagem::Recusa;
    d.recusa = {mensagem, foco};
    return d;
}

// Types 0 and 2 (and 3 from the scale) with the queue on, from the scale.
DecisaoPesagem cargaAutomatica(DecisaoPesagem d, bool q, bool fixa, qint64 s) {
    // A tare already present means the first weight is known, from the queue or the vehicle's
    // fixed tare. With a fixed tare and the plate not queued, or a scale under 1, it still only
    // queues; otherwise the scale is the gross weight, e.g. tare 14500 and scale 42000 complete
    // the weighing.
    if (d.tara > 0) {
        if ((fixa && !q) || s < 1) {
            d.acao = AcaoPesagem::Enfileira;
        } else {
            d.bruto = double(s);
            d.acao = AcaoPesagem::Completa;
        }
    } else {
        if (s <= 0) return recusa(kBalancaZero, FocoPesagem::Nenhum);
        // With no tare yet the scale reading becomes the tare and the weighing is queued with it.
        d.tara = double(s);
        d.acao = AcaoPesagem::Enfileira;
    }
    d.pesoFila = d.tara;
    return d;
}

// Manual: the first weight alone queues (with the notice when the plate is queued), both complete.
DecisaoPesagem segundoPesoManual(DecisaoPesagem d, bool q, double segundo, double primeiro) {
    if (segundo < 1) {
        d.acao = AcaoPesagem::Enfileira;
        // The incomplete notice is shown only when the plate is already queued; the "sent" message
        // only when it is not.
        d.avisoIncompleta = q;
        d.mostraEnviado = !q;
        d.pesoFila = primeiro;
    } else {
        d.acao = AcaoPesagem::Completa;
    }
    return d;
}

DecisaoPesagem descarga(DecisaoPesagem d, const FormularioGravacao& f, bool q, qint64 s) {
    if (f.forma == FormaPesagem::Manual) {
        if (d.bruto == 0)
            return recusa(
                QStringLiteral("O Peso Bruto deve ser informado para o Tipo de Pesagem 'Descarga' e "
                               "Forma de Pesagem 'Manual'!"),
                FocoPesagem::Bruto);
        return segundoPesoManual(d, q, d.tara, d.bruto);
    }
    // With a fixed tare and no gross yet, the scale is taken as the gross so the weighing can
    // complete in one pass.
    if (f.taraFixa && d.tara > 0 && s > 0 && d.bruto == 0) d.bruto = double(s);
    if (d.bruto > 0) {
        // Without a fixed tare the scale reading, when at least 1, is the second weight, the tare;
        // below 1 the weighing stays queued with its gross.
        if (s < 1 && !f.taraFixa) {
            d.acao = AcaoPesagem::Enfileira;
        } else {
            if (!f.taraFixa) d.tara = double(s);
            d.acao = AcaoPesagem::Completa;
        }
    } else {
        if (s <= 0) return recusa(kBalancaZero, FocoPesagem::Nenhum);
        d.bruto = double(s);
        d.acao = AcaoPesagem::Enfileira;
    }
    d.pesoFila = d.bruto;
    return d;
}

DecisaoPesagem ticket(DecisaoPesagem d, const FormularioGravacao& f, qint64 s) {
    if (f.forma == FormaPesagem::Manual) {
        if (d.tara > 0 && d.bruto > 0) {
            d.acao = AcaoPesagem::Completa;
            return d;
        }
        return recusa(QStringLiteral("A Tara e o Peso Bruto devem ser informados para o Tipo de Pesagem "
                                     "'Ticket' e Forma de Pesagem 'Manual'!"),
                      FocoPesagem::Tara);
    }
    // From the scale a "Ticket" needs a tare already in the form, since the scale gives only the
    // gross.
    if (d.tara <= 0)
        return recusa(
            QStringLiteral("Tara inválida! Verifique a Tara Fixa no cadastro do veículo ou mude para "
                           "Forma de Pesagem 'Manual'"),
            FocoPesagem::FormaPesagem);
    if (s < 1)
        return recusa(
            QStringLiteral("Peso da balança inválido! Verifique o peso sobre a balança ou mude para "
                           "Forma de Pesagem 'Manual'"),
            FocoPesagem::FormaPesagem);
    d.bruto = double(s);
    d.acao = AcaoPesagem::Completa;
    return d;
}

}  // namespace

std::optional<qint64> lePesoAoVivo(const QString& texto) {
    const QString t = texto.trimmed();
    // Blank text reads as weight 0; text that is not a whole number, e.g. "12.5", gives no value;
    // "  1234 " gives 1234.
    if (t.isEmpty()) return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<Recusa> validaCampos(const FormularioGravacao& f, const ConfigPesagem& c) {
    // The checks run in this order and the first that fails is the one reported; the plate must be
    // at least eight characters after trimming.
    if (f.placa.trimmed().size() < 8)
        return Recusa{QStringLiteral("Favor informar a placa do veículo!"), FocoPesagem::Placa};
    if (f.produto.trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe o produto da carga!"), FocoPesagem::Produto};
    if (c.controleSilo && f.siloVisivel && f.silo.trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe o Silo onde será realizada a Carga!"), FocoPesagem::Silo};
    // A coupling needs its plate and UF together: both blank or both filled.
    if (f.placa2.trimmed().isEmpty() != f.ufPlaca2.trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe a Placa e a UF do Acoplamento 01!"), FocoPesagem::Acoplamento1};
    if (f.placa3.trimmed().isEmpty() != f.ufPlaca3.trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe a Placa e a UF do Acoplamento 02!"), FocoPesagem::Acoplamento2};
    if (f.tipo != int(TipoPesagem::Ticket)) return std::nullopt;
    if (f.cliente.trimmed().isEmpty())
        return Recusa{QStringLiteral("Informe o cliente para o Tipo de Pesagem Ticket!"),
                      FocoPesagem::Cliente};
    // When the receivable fields are disabled the refusal sets no focus.
    const auto foco = [&](FocoPesagem alvo) { return f.receberHabilitado ? alvo : FocoPesagem::Nenhum; };
    if (!f.vencimento.isValid())
        return Recusa{QStringLiteral("Informe a Data do Vencimento do Título para o Tipo de Pesagem Ticket!"),
                      foco(FocoPesagem::Vencimento)};
    // Written as a negation so zero, negative and NaN values are all refused.
    if (!(f.valorUnitario > 0))
        return Recusa{QStringLiteral("Informe a Valor Unitário para o Tipo de Pesagem Ticket!"),
                      foco(FocoPesagem::ValorUnitario)};
    if (f.quantidade == 0)
        return Recusa{QStringLiteral("Informe a Quantidade do Produto para o Tipo de Pesagem Ticket!"),
                      foco(FocoPesagem::Quantidade)};
    return std::nullopt;
}

DecisaoPesagem decidePesagem(const FormularioGravacao& f, bool filaPesagem, bool q, qint64 s) {
    DecisaoPesagem d;
    d.tara = f.tara;
    d.bruto = f.bruto;
    // A disconnected scale refuses with an empty message.
    if (f.forma == FormaPesagem::Desconectado) return recusa({}, FocoPesagem::Nenhum);
    // An unknown type, like the queue switched off below, returns the form's weights with the
    // decision's default action.
    if (f.tipo > int(TipoPesagem::Ticket) || f.tipo < 0) return d;
    const auto tipo = TipoPesagem(f.tipo);
    // A "Ticket" from the scale is decided (and completed) whatever the queue setting.
    if (tipo == TipoPesagem::Ticket && automatica(f.forma)) return ticket(d, f, s);
    if (!filaPesagem) return d;
    switch (tipo) {
        case TipoPesagem::Ticket:
            return ticket(d, f, s);
        case TipoPesagem::Descarga:
            return descarga(d, f, q, s);
        case TipoPesagem::Media:
            if (f.forma == FormaPesagem::Manual) {
                // Exactly one weight queues with that weight, both complete, and neither is
                // refused.
                if ((d.tara > 0) != (d.bruto > 0)) {
                    d.acao = AcaoPesagem::Enfileira;
                    d.pesoFila = d.tara > 0 ? d.tara : d.bruto;
                    return d;
                }
                if (d.tara > 0) {
                    d.acao = AcaoPesagem::Completa;
                    return d;
                }
                return recusa(
                    QStringLiteral("A Tara ou o Peso Bruto devem ser informados para o Tipo de Pesagem "
                                   "'Média' e Forma de Pesagem 'Manual'!"),
                    FocoPesagem::Tara);
            }
            return cargaAutomatica(d, q, f.taraFixa, s);
        case TipoPesagem::Carga:
        case TipoPesagem::Livre:
            if (f.forma == FormaPesagem::Manual) {
                if (d.tara == 0)
                    return recusa(
                        QStringLiteral("A Tara deve ser informada para o Tipo de Pesagem 'Carga' e Forma "
                                       "de Pesagem 'Manual'!"),
                        FocoPesagem::Tara);
                // For a load the tare is the first weight and the gross the second.
                return segundoPesoManual(d, q, d.bruto, d.tara);
            }
            return cargaAutomatica(d, q, f.taraFixa, s);
    }
    return d;
}

bool atualizaSilo(const FormularioGravacao& f, const ConfigPesagem& c) {
    // Only a "Carga" weighing with silo control on decreases the silo balance.
    return c.controleSilo && f.tipo == int(TipoPesagem::Carga);
}

QString statusProvisorio(double tara, double bruto) {
    // Any weight gives "A"; none gives "P".
    return (tara != 0 || bruto != 0) ? QStringLiteral("A") : QStringLiteral("P");
}

QString statusFinal(const FormularioGravacao& f, const ConfigPesagem& c, bool q, qint64 s) {
    // Only status "A" with a missing weight can change; any other status, or both weights present,
    // is kept.
    if (f.status != QLatin1String("A")) return f.status;
    const bool falta = f.tara == 0 || f.bruto == 0;
    if (!falta) return f.status;
    if (f.tipo != int(TipoPesagem::Ticket)) {
        if (q || f.alterando) {
            // A queued or altered non-ticket weighing becomes "P" unless the scale is automatic
            // with a nonzero reading, e.g. manual, tare 15000, gross 0 and queued gives "P".
            if (!(automatica(f.forma) && s != 0)) return QStringLiteral("P");
        } else if (!c.filaPesagem) {
            return QStringLiteral("P");
        }
    }
    // With the balancaNF setting on, a weighing still missing a weight here is always "P", tickets
    // included.
    if (c.balancaNF) return QStringLiteral("P");
    return f.status;
}

QString alinhaCodigo(const QString& codigo, int largura) {
    // Codes are trimmed and padded on the left with spaces, e.g. "12" at width 6 becomes "    12";
    // a longer code is left whole.
    return codigo.trimmed().rightJustified(largura, QLatin1Char(' '));
}

}  // namespace qx
