// Differential fuzz target of the two ways a reply is read: the tree (parseReply) and the row
// reader (forEachRow, readRows), on the same bytes. They must refuse the same texts, and where
// they read, give the same rows: every value the tree holds is found by the row reader with the
// same kind and text, no key the tree lacks is found in a row, and the records of the big lists
// (products, employees, barcodes, tares) come out field for field the same, with the same
// failure at the same row. The body is read twice: as UTF-8 and as a reply with no charset.
//
// The normal build replays the seeds in fuzz-seeds/rows; with clang and -DQUILLO_FUZZ=ON it is
// also a libFuzzer program (`fuzz_rows tests/data/fuzz-seeds/rows -max_total_time=60`).

#include "core/services/store_server.h"
#include "mapClass/barras.h"
#include "mapClass/funcs.h"
#include "mapClass/prod_tara.h"
#include "mapClass/prods.h"
#include "mapClass/record_rules.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

using platform::JsonRow;
using platform::JsonRowValue;
using platform::JsonValue;

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_rows: %s\n", what);
    __builtin_trap();
}

void check(bool ok, const char *what)
{
    if (!ok)
        fault(what);
}

// Keys to ask every row for besides the tree's own: the quoted runs of the input (which holds
// the keys a reader might wrongly find) and the keys of the records read below.
std::vector<QString> probeKeys(const QByteArray &body)
{
    std::vector<QString> keys;
    qsizetype at = 0;
    while (keys.size() < 48) {
        const qsizetype open = body.indexOf('"', at);
        if (open < 0)
            break;
        const qsizetype close = body.indexOf('"', open + 1);
        if (close < 0)
            break;
        keys.push_back(QString::fromUtf8(body.mid(open + 1, close - open - 1)));
        at = close + 1;
    }
    for (const char16_t *key : {u"cod_prod", u"descricao", u"vlr_preco_real", u"CODIGO_BARRAS", u"COD_PROD", u"vlr_tara",
                                u"COD_FUNC", u"NOME", u"COD_FUN", u"TEMPLATE", u"a", u"b", u""})
        keys.push_back(QString::fromUtf16(key));
    return keys;
}

void sameValue(const JsonValue *tree, const JsonRowValue *row)
{
    check((tree == nullptr) == (row == nullptr), "a key found by one reader only");
    if (!tree)
        return;
    check(tree->type() == row->type(), "a value of another kind");
    check(tree->kindName() == row->kindName(), "a value of another kind's name");
    check(tree->text() == row->text(), "a value of another text");
    check(tree->toText() == row->toText(), "a value of another text form");
    if (tree->isString() || tree->isNumber())
        check(QString::fromUtf8(row->utf8().data(), qsizetype(row->utf8().size())) == tree->text(), "bytes of another text");
}

void sameRow(const JsonValue &tree, const JsonRow &row, const std::vector<QString> &probes)
{
    check(tree.isObject() == row.isObject(), "a row of another kind");
    check(tree.kindName() == row.kindName(), "a row of another kind's name");
    if (!tree.isObject())
        return;
    const auto &members = tree.members();
    // In the members' order, then backwards: the row reader remembers where the previous row's
    // look-ups were found, and a different order must not fool it.
    for (const auto &member : members)
        sameValue(tree.find(member.first), row.find(member.first));
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        sameValue(tree.find(it->first), row.find(it->first));
    for (const QString &key : probes)
        sameValue(tree.find(key), row.find(key));
}

QString failureText(const std::exception_ptr &failure)
{
    return failure ? platform::errorText(failure) : QString();
}

// The tree's records, read as readRows reads them: up to the first row that breaks its rules.
template<typename Record>
rules::RowsRead<Record> readTree(const JsonValue &tree)
{
    rules::RowsRead<Record> out;
    try {
        const auto &elements = rules::rows(tree);
        out.isArray = true;
        out.count = elements.size();
        for (const JsonValue &element : elements)
            out.rows.push_back(std::make_shared<const Record>(Record::fromJson(element)));
    } catch (const platform::TypeError &) {
        out.failure = std::current_exception();
    }
    return out;
}

template<typename Record, typename Same>
void sameRecords(const JsonValue &tree, const platform::JsonBytes &bytes, Same &&same)
{
    const rules::RowsRead<Record> fromTree = readTree<Record>(tree);
    const rules::RowsRead<Record> fromRows = rules::readRows<Record>(bytes);
    check(fromTree.isArray == fromRows.isArray, "records: a list for one reader only");
    check(fromTree.rows.size() == fromRows.rows.size(), "records: another number of rows read");
    check(failureText(fromTree.failure) == failureText(fromRows.failure), "records: another failure");
    for (std::size_t i = 0; i < fromTree.rows.size(); ++i)
        same(*fromTree.rows[i], *fromRows.rows[i]);
}

void sameText(const TextField &tree, const TextField &row)
{
    const QString text = tree.toString();
    check(text == row.toString(), "products: another text");
    // The comparisons the routing uses (a scanned code against a product's texts) must agree
    // with the texts themselves, whichever way each text is kept.
    check(tree == row && row == tree && row == text && text == row && tree == text, "products: equal texts compare unequal");
    check(!(row != text) && !(tree != row), "products: equal texts compare different");
}

void compare(const platform::HttpResponse &response, const std::vector<QString> &probes)
{
    std::optional<JsonValue> tree;
    try {
        tree = StoreServer::parseReply(response);
    } catch (const platform::FormatError &) {
    }

    const platform::JsonBytes bytes = StoreServer::replyJson(response);
    std::size_t index = 0;
    bool refused = false;
    platform::JsonRowsVisit visit;
    try {
        visit = platform::forEachRow(bytes, [&](const JsonRow &row) {
            // Rows handed on before a fault further on count for nothing; they are not compared.
            if (!tree)
                return;
            check(tree->isArray() && index < tree->items().size(), "a row the tree does not hold");
            sameRow(tree->items()[index], row, probes);
            ++index;
        });
    } catch (const platform::FormatError &) {
        refused = true;
    }
    check(refused == !tree.has_value(), tree ? "the row reader refused what the tree reads" : "the row reader read what the tree refuses");
    if (!tree)
        return;
    check(visit.isArray == tree->isArray(), "a list for one reader only");
    if (!tree->isArray()) {
        check(visit.kindName == tree->kindName(), "another kind's name for what is no list");
        check(index == 0, "rows of what is no list");
    } else {
        check(visit.count == tree->items().size() && index == visit.count, "another number of rows");
        check(!visit.failure, "a visitor failure that was never thrown");
    }

    sameRecords<Prods>(*tree, bytes, [](const Prods &a, const Prods &b) {
        sameText(a.codProd, b.codProd);
        sameText(a.descricao, b.descricao);
        sameText(a.flgUnidadeVenda, b.flgUnidadeVenda);
        sameText(a.vlrPrecoReal, b.vlrPrecoReal);
        sameText(a.codigoBarras, b.codigoBarras);
        sameText(a.codCategoria, b.codCategoria);
        sameText(a.codDepart, b.codDepart);
        sameText(a.codSubdepart, b.codSubdepart);
        sameText(a.catDescricao, b.catDescricao);
    });
    sameRecords<Funcs>(*tree, bytes, [](const Funcs &a, const Funcs &b) { check(a.toJson() == b.toJson(), "employees: another row"); });
    sameRecords<Barras>(*tree, bytes, [](const Barras &a, const Barras &b) {
        check(a.codigoBarras == b.codigoBarras && a.codProd == b.codProd, "barcodes: another row");
    });
    sameRecords<ProdTara>(*tree, bytes, [](const ProdTara &a, const ProdTara &b) {
        check(a.codProd == b.codProd && a.vlrTara == b.vlrTara, "tares: another row");
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<QString> probes = probeKeys(body);
    compare(platform::HttpResponse{200, body, QByteArrayLiteral("application/json; charset=utf-8")}, probes);
    compare(platform::HttpResponse{200, body, QByteArray()}, probes);
    return 0;
}
