#pragma once
// "Alterar categoria": changes a category's name, order, picture and active flag. On success it
// closes its own route with route::AltCate::kResultado (a sheet may stand above it), and the categories screen
// says so; a refused change keeps the screen and the picked picture for another try.

#include "mapClass/categorias.h"
#include "platform/text_controller.h"

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
namespace config_layout {
class SettingsSwitch;
}

class AltCateState : public QObject
{
    Q_OBJECT

public:
    AltCateState(Categorias categoria, QWidget *screen);

    const Categorias categoria;
    platform::TextController nome;
    platform::TextController ordem;
    bool ativo;
    std::optional<QString> arquivo;
    // The picked picture's text once one is picked (the built-in picture before).
    QString novaImagem;
    QImage preview;

    // The changed-category row as "Alterar" sends it now.
    nlohmann::ordered_json linha() const;

    void alterar();
    void cancelar();
    void getAlterImage();
    void alternarAtivo();

    static inline const QString kFalha = QString::fromUtf8("Falha ao alterar categoria!");

signals:
    void changed();

private:
    QCoro::Task<> alteraCat(nlohmann::ordered_json row);
    QCoro::Task<> pick();
    bool mounted() const;

    QPointer<QWidget> m_screen;
};

class AltCate : public QWidget
{
    Q_OBJECT

public:
    explicit AltCate(Categorias categoria, QWidget *parent = nullptr);

    AltCateState *state() const { return m_state; }

private:
    void draw();

    AltCateState *m_state;
    QLabel *m_picture;
    config_layout::SettingsSwitch *m_switch;
};
