#include "core/flows/cmd_removal_flow.h"

#include "BaseConfigs/local_cmd.h"
#include "core/repositories/cmd_repository.h"
#include "core/services/bio_service.h"
#include "core/services/cmd_service.h"
#include "core/services/func_login_remote.h"
#include "core/services/login_service.h"
#include "core/services/second_screen_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/guarded_zone.h"

#include <optional>

namespace {

// Ends an attempt however its coroutine ends.
struct AttemptGuard
{
    bool &busy;
    ~AttemptGuard() { busy = false; }
};

void logFailure(const char *step, const std::exception &error)
{
    platform::console(QStringLiteral("[Autorização] Falha na requisição (%1): ").arg(QString::fromUtf8(step))
                      + QString::fromUtf8(error.what()));
}

// The removal of `item` in the name of `codFun`, to the server's answer: its message, or none when
// the request failed (logged). Nothing here belongs to a screen.
QCoro::Task<std::optional<QString>> remover(std::shared_ptr<const CmdProds> item, QString codFun, qint64 numComanda,
                                            std::function<bool()> telaMostrada)
{
    std::optional<QString> message;
    try {
        // Whether the item is the comanda's last is the server's answer of now, not the list the
        // screen read earlier: the document is cancelled as a whole only if it still holds just
        // this item, never items another terminal added meanwhile.
        CmdRepository repository;
        const RecordList<CmdProds> now = co_await repository.retornaJsonp(numComanda);
        const bool onlyItem = now.size() == 1 && now.front() && now.front()->autonum == item->autonum;
        const QString documento = onlyItem ? item->documento : QString();
        CmdService service;
        message = co_await service.removeProd(item->autonum, codFun, documento);
    } catch (const std::exception &error) {
        logFailure("exclusão", error);
        co_return std::nullopt;
    }
    // The consumed-items screen reloads its list and the customer screen with it; without that
    // screen the customer screen would go on listing the removed item.
    if (telaMostrada && !telaMostrada() && LocalCmd::numComanda == numComanda)
        platform::spawnEffect([] { return SecondScreenService::showConsumidosForCurrentCmd(); });
    co_return message;
}

} // namespace

CmdRemovalFlow::CmdRemovalFlow(std::shared_ptr<const CmdProds> item, platform::TextController &codigo,
                               platform::TextController &senha, std::shared_ptr<platform::ScreenContext> dialogo,
                               std::function<bool()> telaMostrada)
    : m_item(std::move(item))
    , m_codigo(&codigo)
    , m_senha(&senha)
    , m_dialogo(std::move(dialogo))
    , m_telaMostrada(std::move(telaMostrada))
{
}

bool CmdRemovalFlow::aberto() const
{
    return !m_fechado && m_dialogo->mounted();
}

bool CmdRemovalFlow::begin()
{
    if (m_ocupado || m_removido || m_fechado)
        return false;
    m_ocupado = true;
    return true;
}

void CmdRemovalFlow::fechar()
{
    m_fechado = true;
    if (m_codigo)
        m_codigo->clear();
    if (m_senha)
        m_senha->clear();
}

QCoro::Task<> CmdRemovalFlow::confirmar()
{
    if (!aberto() || !begin())
        co_return;
    const auto keep = shared_from_this();
    AttemptGuard guard{m_ocupado};
    co_await _valFunc();
}

QCoro::Task<> CmdRemovalFlow::digital()
{
    if (!aberto() || !begin())
        co_return;
    const auto keep = shared_from_this();
    AttemptGuard guard{m_ocupado};
    {
        BioService bio;
        co_await bio.getUser(*m_dialogo);
    }
    const QString found = BioService::codFun;
    QString senha = BioService::takeSenha();
    if (found == QLatin1String("-1") || m_fechado || !m_codigo || !m_senha)
        co_return;
    m_codigo->setText(found);
    m_senha->setText(senha);
    senha.clear();
    co_await _valFunc(true);
}

QCoro::Task<> CmdRemovalFlow::cracha(QString code)
{
    // The slot may still hold this dialog's hook for a moment after it closed.
    if (!aberto() || !begin())
        co_return;
    const auto keep = shared_from_this();
    AttemptGuard guard{m_ocupado};
    const FuncLoginResult found = co_await FuncLoginRemote::fetchByBarcode(code);
    if (!found.login) {
        const QString erro = found.erro.value_or(QString());
        co_await _showAuthAlert(erro.isEmpty() ? FuncLoginRemote::kNaoIdentificado : erro);
        co_return;
    }
    if (found.login->chkSangrias == QLatin1String("T")) {
        co_await _removerItemAutorizado(found.login->codFunc);
        co_return;
    }
    co_await _showAuthAlert(LoginService::kNaoAutorizado);
}

QCoro::Task<> CmdRemovalFlow::_valFunc(bool senhaDoDedo)
{
    if (!m_codigo || !m_senha)
        co_return;
    const QString codigo = m_codigo->text();
    QString senha = m_senha->text();
    // A password the finger put there does not stay in the dialog: the check has its copy.
    if (senhaDoDedo)
        m_senha->clear();
    if (codigo.isEmpty() || senha.isEmpty()) {
        co_await _showAuthAlert(kPreencha);
        co_return;
    }
    QString answer;
    bool failed = false;
    try {
        answer = co_await LoginService::loginAuth(codigo, std::move(senha));
    } catch (const std::exception &error) {
        // A request that failed shows nothing: the dialog stays for another try.
        logFailure("login", error);
        failed = true;
    }
    if (failed)
        co_return;
    if (answer == LoginService::kAutorizado)
        co_await _removerItemAutorizado(codigo);
    else
        co_await _showAuthAlert(answer);
}

QCoro::Task<> CmdRemovalFlow::_removerItemAutorizado(QString codFun)
{
    const qint64 numComanda = LocalCmd::numComanda;
    auto removal = [item = m_item, codFun, numComanda, tela = m_telaMostrada] { return remover(item, codFun, numComanda, tela); };
    const std::optional<QString> message = co_await platform::effect(std::move(removal));
    if (!message)
        co_return;
    m_removido = true;
    emit itemRemovido(numComanda);
    co_await m_dialogo->titleDialog(*message);
    emit fecharPedido();
}

QCoro::Task<> CmdRemovalFlow::_showAuthAlert(QString message)
{
    // Over the authorisation dialog, which stays for another try.
    co_await m_dialogo->titleDialog(message);
}
