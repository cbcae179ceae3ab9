/*
 * Prints a comanda receipt on the D2 mini through SunmiPrinter, between entering and leaving the
 * printer buffer. impConf works out the totals, the header fields and the product groups with
 * ImpTextFormatter before the first printer call. It then sends the header, one entry per group,
 * the subtotal and fee lines when HostConfig::usaTaxaServico is set, and the total. linhaProduto
 * builds the first line of each entry, and the font size is set again before most blocks.
 */
#include "core/services/imp_d2mini.h"

#include "BaseConfigs/host_config.h"
#include "platform/sunmi_printer/sunmi_printer.h"
#include "utils/decimal.h"
#include "utils/imp_text_formatter.h"
#include "utils/receipt_text.h"
#include "platform/async.h"

using Alignment = platform::SunmiPrinter::Alignment;

namespace {

// The one font size used for every line of the receipt.
constexpr int kFonte = 36;

QString money(qint64 cents)
{
    return decimal::formatCents(cents);
}

} // namespace

QString ImpD2mini::linhaProduto(const QString &codProd, const QString &descricao)
{
    const QString texto = receipt::printable(descricao);
    const int length = receipt::columns(texto);
    QString campo = receipt::firstColumns(texto, 14);
    // Pads a short description to 14 columns. A 4-column name gets min(8, 10) = 8 Braille blanks
    // and 2 spaces; a 13-column name gets one Braille blank and no spaces. Names of 14 columns or
    // more are only cut.
    if (length < 14) {
        const int braille = std::min(8, 14 - length);
        campo += QString(braille, QChar(0x2800)) + QString(14 - length - braille, QLatin1Char(' '));
    }
    return ImpTextFormatter::codeColumn(codProd) + QLatin1Char('-') + campo;
}

QCoro::Task<> ImpD2mini::impConf(RecordList<CmdProds> items)
{
    platform::checkEffect(QStringLiteral("A impressão do recibo (D2)"));
    const std::shared_ptr<platform::SunmiPrinter> printer = platform::SunmiPrinter::instance();
    const QString sep32(32, QLatin1Char('='));
    const QString sep20(20, QLatin1Char('='));
    const ImpTextFormatter::Totais totais = ImpTextFormatter::totais(items);
    // An empty list leaves the comanda number and date blank instead of reading front() of
    // nothing.
    const QString numero = items.empty() ? QString() : receipt::printable(items.front()->numComanda);
    const QString data = items.empty() ? QString() : receipt::printable(items.front()->data);
    const std::vector<ImpTextFormatter::Grupo> grupos = ImpTextFormatter::agrupar(items);

    co_await printer->initPrinter();
    // Pairs with exitPrinterBuffer(true) at the end; a failure of any step between them ends the
    // task before that call.
    co_await printer->enterPrinterBuffer(true);
    co_await printer->setFontSize(kFonte);
    co_await printer->setAlignment(Alignment::Center);
    co_await printer->printText(QStringLiteral("COMANDA: ") + numero + QLatin1Char(' '));
    co_await printer->setAlignment(Alignment::Center);
    co_await printer->printText(QStringLiteral("Data: ") + data);
    co_await printer->printText(sep32);
    co_await printer->setAlignment(Alignment::Center);
    co_await printer->printText(QString::fromUtf8("NÃO É DOCUMENTO FISCAL"));
    co_await printer->printText(sep32);
    co_await printer->printText(QStringLiteral("Produtos     Qtde   Unit   Total"));

    for (const ImpTextFormatter::Grupo &grupo : grupos) {
        QString valores = ImpTextFormatter::quantidade(grupo.qtdeMilesimos) + QLatin1Char(' ') + grupo.unidade;
        // An item sold by unit ("UN") shows only the group total after the quantity. Any other
        // unit also shows the unit price, as quantity unit x price = total.
        if (grupo.unidade == QLatin1String("UN"))
            valores += QStringLiteral(" R$") + money(grupo.totalCents);
        else
            valores += QStringLiteral(" x R$") + money(grupo.precoCents) + QStringLiteral(" = R$") + money(grupo.totalCents);
        const QString texto = linhaProduto(grupo.codProd, grupo.descricao) + QLatin1Char('\n') + valores;
        co_await printer->setFontSize(kFonte);
        co_await printer->printText(texto);
    }

    co_await printer->printText(sep20);
    co_await printer->setFontSize(kFonte);
    co_await printer->printText(sep20);

    if (HostConfig::usaTaxaServico) {
        co_await printer->setFontSize(kFonte);
        co_await printer->setAlignment(Alignment::Right);
        co_await printer->printText(QStringLiteral("SUBTOTAL: R$") + money(totais.subtotalCents));
        co_await printer->setAlignment(Alignment::Right);
        co_await printer->setFontSize(kFonte);
        co_await printer->printText(QString::fromUtf8("TX. SERVIÇO: R$") + money(totais.servicoCents));
    }
    // The fee is in the total whenever an item carries one, option or not.
    co_await printer->setAlignment(Alignment::Right);
    co_await printer->setFontSize(kFonte);
    // Subtotal and fee are added in cents before formatting, so 1000 + 100 prints as the money
    // text of 1100, with no rounding between them.
    co_await printer->printText(QStringLiteral("TOTAL: R$") + money(totais.subtotalCents + totais.servicoCents));

    co_await printer->lineWrap(4);
    co_await printer->printText(sep32);
    co_await printer->exitPrinterBuffer(true);
}
