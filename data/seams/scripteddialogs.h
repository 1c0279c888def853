#pragma once
// A scripted stand-in for the operator: records every dialog shown and
// answers from a queue (tests only; no widgets).

#include <QString>
#include <QStringList>
#include <deque>

#include "operatordialogs.h"

namespace qx {

class ScriptedDialogs : public OperatorDialogs {
public:
    struct Shown {
        QString kind;  // "messageBox", "mensagemDialogo", "mensagemTempo", "inputBox", "aguarde"
        QString text;
        MsgKind msgKind = MsgKind::Information;
        MsgButtons buttons = 0;
    };

    // Answers used in order; when they run out: BtnOk for OK-only boxes,
    // BtnNo for questions, BtnCancel for timed messages, nullopt for input.
    std::deque<MsgButton> answers;
    std::deque<std::optional<QString>> inputs;
    std::vector<Shown> shown;
    QStringList waitTexts;  // every text given to mostraAguarde, "" when closed

    MsgButton messageBox(const QString& text, MsgKind kind, MsgButtons buttons) override {
        shown.push_back({"messageBox", text, kind, buttons});
        return next(buttons);
    }
    MsgButton mensagemDialogo(const QString& text, MsgKind kind, MsgButtons buttons) override {
        shown.push_back({"mensagemDialogo", text, kind, buttons ? buttons : BtnOk});
        return next(buttons ? buttons : BtnOk);
    }
    MsgButton mensagemTempo(int, const QString& message, const QString&, bool offerCancel) override {
        shown.push_back({"mensagemTempo", message, MsgKind::Warning, offerCancel ? (BtnOk | BtnCancel) : BtnOk});
        if (!answers.empty()) return pop();
        return offerCancel ? BtnCancel : BtnOk;
    }
    std::optional<QString> inputBox(const QString& title, const QString& prompt, const QString&) override {
        shown.push_back({"inputBox", title + ": " + prompt, MsgKind::Custom, BtnOk | BtnCancel});
        if (inputs.empty() || !inputs.front()) {
            if (!inputs.empty()) inputs.pop_front();
            return std::nullopt;
        }
        QString text = *inputs.front();
        inputs.pop_front();
        return text;
    }
    void mostraAguarde(const QString& text) override { waitTexts << text; }

    QStringList texts() const {
        QStringList out;
        for (const auto& s : shown) out << s.text;
        return out;
    }

private:
    MsgButton pop() {
        MsgButton b = answers.front();
        answers.pop_front();
        return b;
    }
    MsgButton next(MsgButtons buttons) {
        if (!answers.empty()) return pop();
        if (buttons == BtnOk || buttons == 0) return BtnOk;
        return (buttons & BtnNo) ? BtnNo : BtnCancel;
    }
};

}  // namespace qx
