/*
 * Answers a help question from a fixed bilingual table by counting keywords. match lowers the
 * question, scores the entries through keywordsFound and hands back a copy of the best one, or
 * nothing when every score is zero. The table is built on the first use of faqItems and then
 * shared unchanged. isChinese looks at the question's characters independently of the match, so a
 * caller can choose between an entry's two answers, or pick a language when nothing matched.
 */
#include "Features/Help/Services/HelpFAQMatcher.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HelpFAQMatcher {

namespace {

// Entries are filled by position: keywords, Chinese question, Chinese answer, English answer. The
// last three are plain strings, so a swapped pair would still compile and show the wrong language.
// Keywords must be lower-case and not empty: a capital cannot be found in a lowered question,
// while an empty string is contained in every question and would give its entry a point each time.
QList<FAQItem> buildItems()
{
    // Moving an entry can change answers. "model error" gives one point to the model entry and one
    // to the log entry, and the model entry answers because it stands earlier. An entry added at
    // the end loses its ties to all those before it.
    return {
        FAQItem{{u"启动"_s, u"start"_s, u"服务"_s, u"service"_s, u"运行"_s, u"run"_s, u"启动不了"_s},
                u"服务启动不了怎么办？"_s,
                u"请按以下步骤排查：\n1. 打开 Status 页面，查看错误信息\n2. 打开 Logs 页面，搜索 \"error\" 查找报错原因\n3. 检查端口是否被其他程序占用（默认 18789）\n4. 点击侧边栏 Tools 区域的 Doctor 按钮，生成诊断报告\n5. 尝试点击 Restart 重启服务"_s,
                u"Please follow these steps:\n1. Open the Status page and check for error messages\n2. Open the Logs page and search for \"error\" to find the cause\n3. Check if the port (default 18789) is occupied by another program\n4. Click the Doctor button in the sidebar Tools section for diagnostics\n5. Try clicking Restart to restart the service"_s},
        FAQItem{{u"停止"_s, u"stop"_s, u"关闭"_s, u"关"_s},
                u"如何停止服务？"_s,
                u"进入 Status 页面，点击红色的 Stop 按钮即可停止服务。"_s,
                u"Go to the Status page and click the red Stop button to stop the service."_s},
        FAQItem{{u"重启"_s, u"restart"_s},
                u"如何重启服务？"_s,
                u"进入 Status 页面，点击 Restart 按钮。修改配置后也可以在 Configuration 页面点击 Save & Restart 一步完成。"_s,
                u"Go to the Status page and click the Restart button. After changing configuration, you can also use Save & Restart on the Configuration page."_s},
        FAQItem{{u"模型"_s, u"model"_s, u"配置"_s, u"config"_s, u"provider"_s, u"供应商"_s},
                u"如何配置模型？"_s,
                u"1. 进入 Configuration 页面\n2. 在 Provider 下拉框选择模型供应商（如 OpenAI、Claude）\n3. 填写 API Base URL（一般自动填充）\n4. 填写 API Key\n5. 在模型列表中添加需要的模型\n6. 点击 Save & Restart 保存并重启服务"_s,
                u"1. Go to the Configuration page\n2. Select a provider from the Provider dropdown (e.g., OpenAI, Claude)\n3. Fill in the API Base URL (usually auto-filled)\n4. Enter your API Key\n5. Add the models you need to the model list\n6. Click Save & Restart to save and restart the service"_s},
        FAQItem{{u"api"_s, u"key"_s, u"密钥"_s, u"apikey"_s},
                u"如何设置 API Key？"_s,
                u"进入 Configuration 页面，在 API Key 输入框中填写你的密钥。点击眼睛图标可以查看/隐藏内容。填写后点击 Save 保存。"_s,
                u"Go to the Configuration page and enter your key in the API Key field. Click the eye icon to show/hide the value. Click Save when done."_s},
        FAQItem{{u"端口"_s, u"port"_s},
                u"如何修改端口？"_s,
                u"进入 Configuration 页面，修改 Port 字段（默认 18789，范围 1-65535），然后点击 Save & Restart。"_s,
                u"Go to the Configuration page, change the Port field (default 18789, range 1-65535), then click Save & Restart."_s},
        FAQItem{{u"agent"_s, u"代理"_s, u"子代理"_s, u"创建"_s, u"新建"_s},
                u"如何创建子代理？"_s,
                u"1. 进入 Multi-Agent 页面\n2. 点击 New Agent 按钮\n3. 填写 Agent ID（英文小写 + 数字 + 连字符）\n4. 可选填写显示名称和专用模型\n5. 创建完成后，可在 Chat 页面的下拉菜单切换到该 AI 对话"_s,
                u"1. Go to the Multi-Agent page\n2. Click the New Agent button\n3. Enter an Agent ID (lowercase letters, numbers, hyphens)\n4. Optionally set a display name and dedicated model\n5. Once created, switch to this AI in the Chat page dropdown"_s},
        FAQItem{{u"persona"_s, u"人设"_s, u"性格"_s, u"identity"_s, u"编辑"_s},
                u"如何编辑 AI 性格？"_s,
                u"进入 Persona 页面，展开你想编辑的文件：\n- IDENTITY：定义名字、头像、物种\n- SOUL：定义性格、行为风格\n- USER：告诉 AI 你的偏好\n- MEMORY：AI 的长期记忆\n点击铅笔图标进入编辑，修改后点击 Save 保存。"_s,
                u"Go to the Persona page and expand the file you want to edit:\n- IDENTITY: Define name, avatar, species\n- SOUL: Define personality and behavior\n- USER: Tell the AI your preferences\n- MEMORY: AI's long-term memory\nClick the pencil icon to edit, then click Save when done."_s},
        FAQItem{{u"定时"_s, u"cron"_s, u"自动"_s, u"任务"_s, u"schedule"_s, u"计划"_s},
                u"如何创建定时任务？"_s,
                u"1. 进入 Cron 页面\n2. 点击 Add Job 按钮\n3. 填写任务名称和 Cron 表达式（如 \"0 9 * * *\" = 每天 9:00）\n4. 选择时区和执行的 AI\n5. 选择会话模式（Isolated 推荐）\n6. 填写要执行的指令内容\n7. 点击创建"_s,
                u"1. Go to the Cron page\n2. Click the Add Job button\n3. Enter a name and cron expression (e.g., \"0 9 * * *\" = daily at 9:00)\n4. Select timezone and which AI to use\n5. Choose session mode (Isolated recommended)\n6. Enter the instruction to execute\n7. Click Create"_s},
        FAQItem{{u"技能"_s, u"skill"_s, u"安装"_s, u"install"_s},
                u"如何安装技能？"_s,
                u"进入 Skills 页面，点击 Install 粘贴安装命令（格式：npx skills add <url> --skill <name>），等待安装完成。"_s,
                u"Go to the Skills page, click Install and paste an install command (format: npx skills add <url> --skill <name>)."_s},
        FAQItem{{u"渠道"_s, u"channel"_s, u"telegram"_s, u"discord"_s, u"连接"_s, u"平台"_s, u"slack"_s, u"微信"_s, u"wechat"_s},
                u"如何连接聊天平台？"_s,
                u"进入 Channels 页面，点击 Add Channel，选择平台类型（如 Telegram），填入 Bot Token 或 API Key，点击添加。添加后查看状态灯：绿色表示连接正常。"_s,
                u"Go to the Channels page, click Add Channel, select the platform (e.g., Telegram), enter the Bot Token or API Key, and click Add. Check the status indicator: green means connected."_s},
        FAQItem{{u"插件"_s, u"plugin"_s, u"启用"_s, u"enable"_s, u"禁用"_s, u"disable"_s},
                u"如何启用/禁用插件？"_s,
                u"进入 Plugins 页面，每个插件右侧有 Enable 或 Disable 按钮，点击即可切换状态。绿色勾号表示已加载，灰色减号表示已禁用。"_s,
                u"Go to the Plugins page. Each plugin has an Enable or Disable button on the right. Click to toggle. Green checkmark means loaded, gray minus means disabled."_s},
        FAQItem{{u"日志"_s, u"log"_s, u"错误"_s, u"error"_s, u"查看"_s},
                u"如何查看日志？"_s,
                u"进入 Logs 页面，可以搜索关键字过滤日志，打开 Auto 开关自动刷新。日志颜色：红色 = 错误，橙色 = 警告，蓝色 = 信息。点击 Export 可导出为 .txt 文件。"_s,
                u"Go to the Logs page. Search by keyword to filter, toggle Auto for live refresh. Log colors: red = error, orange = warning, blue = info. Click Export to save as .txt file."_s},
        FAQItem{{u"更新"_s, u"update"_s, u"版本"_s, u"version"_s, u"升级"_s},
                u"如何更新应用？"_s,
                u"应用每天自动检查更新。侧边栏底部如果显示绿色 Update 字样，点击即可下载安装。也可以点击版本号旁的刷新按钮手动检查。"_s,
                u"The app checks for updates daily. If the sidebar bottom shows a green Update link, click to download and install. You can also click the refresh button next to the version number to check manually."_s},
        FAQItem{{u"登录"_s, u"login"_s, u"认证"_s, u"auth"_s, u"登入"_s},
                u"如何登录？"_s,
                u"点击侧边栏顶部的 Log In 按钮，浏览器会自动打开登录页面。完成登录后回到 Zorvath，应用会自动跳转到主界面。"_s,
                u"Click the Log In button at the top of the sidebar. Your browser will open the login page automatically. After logging in, return to Zorvath and it will redirect to the main interface."_s},
        FAQItem{{u"诊断"_s, u"doctor"_s, u"检查"_s, u"排查"_s},
                u"如何运行系统诊断？"_s,
                u"点击侧边栏 Tools 区域的 Doctor 按钮，会弹出一份完整的诊断报告，包含系统信息、服务状态、配置情况。可以复制报告内容发给技术支持。"_s,
                u"Click the Doctor button in the sidebar Tools section. A full diagnostic report will appear showing system info, service status, and configuration. You can copy the report for technical support."_s},
        FAQItem{{u"斜杠"_s, u"命令"_s, u"slash"_s, u"command"_s, u"/"_s},
                u"如何使用斜杠命令？"_s,
                u"在 Chat 输入框中输入 /，会弹出命令补全列表。用 ↑↓ 键选择，按 Enter 或 Tab 确认。常用命令：/help 查看帮助、/new 重置会话、/agents 查看 AI 列表。"_s,
                u"Type / in the Chat input box to open the command list. Use ↑↓ to navigate, Enter or Tab to confirm. Common commands: /help for help, /new to reset session, /agents to list AIs."_s},
        FAQItem{{u"历史"_s, u"history"_s, u"记录"_s, u"之前"_s, u"上一条"_s},
                u"如何查看历史消息？"_s,
                u"在 Chat 输入框为空时，按 ↑ 键可以逐条查看之前发过的消息，按 ↓ 键反向翻阅。历史最多保留 20 条，关闭应用后依然保留。"_s,
                u"When the Chat input is empty, press ↑ to browse previous messages, ↓ to go forward. Up to 20 messages are saved and persist across app restarts."_s},
        FAQItem{{u"语言"_s, u"language"_s, u"切换"_s, u"中文"_s, u"英文"_s, u"chinese"_s, u"english"_s},
                u"如何切换界面语言？"_s,
                u"点击侧边栏顶部的地球图标，在下拉菜单中选择想要的语言。支持中文、英文、日文等 26 种语言。选择 System 跟随系统语言。"_s,
                u"Click the globe icon at the top of the sidebar and select your preferred language from the dropdown. 26 languages are supported. Select System to follow your OS language."_s},
        FAQItem{{u"主题"_s, u"theme"_s, u"深色"_s, u"dark"_s, u"浅色"_s, u"light"_s, u"外观"_s, u"暗黑"_s},
                u"如何切换外观模式？"_s,
                u"点击侧边栏底部的太阳/月亮图标，可在浅色和深色模式之间切换。"_s,
                u"Click the sun/moon icon at the bottom of the sidebar to toggle between light and dark mode."_s},
    };
}

// Keywords that overlap score separately, which favours the more specific entry. "启动不了" finds both
// 启动 and 启动不了 and gives the first entry 2; "apikey" finds api, key and apikey and gives its entry
// 3.
qsizetype keywordsFound(const FAQItem &item, const QString &loweredQuestion)
{
    // A substring test needs no splitting into words, so it also works for Chinese, which is
    // written without spaces, and lets "model" find "models". It is case-sensitive, so the caller
    // has to pass text that is already lowered.
    return std::ranges::count_if(item.keywords,
                                 [&](const QString &keyword) { return loweredQuestion.contains(keyword); });
}

} // namespace

const QList<FAQItem> &faqItems()
{
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. The returned reference stays valid for later calls, and match relies on
    // that when it keeps a pointer into the list.
    static const QList<FAQItem> items = buildItems();
    return items;
}

std::optional<FAQItem> match(const QString &question)
{
    // "API Key" becomes "api key", which then finds api and key for a score of 2. Chinese
    // characters have no case and pass through unchanged.
    const QString lowered = question.toLower();
    // Points into the shared table instead of copying each new leader; the table does not change,
    // so the pointer is still good after the loop.
    const FAQItem *best = nullptr;
    qsizetype bestCount = 0;
    for (const FAQItem &item : faqItems()) {
        const qsizetype count = keywordsFound(item, lowered);
        // Starting from zero with a strict comparison does two jobs: an entry without a hit cannot
        // be chosen, and a later entry with an equal score cannot displace an earlier one. Scores
        // of 0, 1, 1 pick the second entry; 0, 1, 1, 2 pick the fourth.
        if (count > bestCount) {
            best = &item;
            bestCount = count;
        }
    }
    // Still null when no keyword was found, which includes an empty question, so callers need an
    // answer of their own for that case.
    if (!best)
        return std::nullopt;
    return *best;
}

bool isChinese(QStringView text)
{
    // Decoding to UCS-4 joins surrogate pairs, so each value compared below is a whole character
    // and not half of one.
    const QList<uint> scalars = text.toUcs4();
    return std::ranges::any_of(scalars, [](uint scalar) {
        // Both ends of each range are included. 中 is 0x4E2D and falls in the first range; the kana
        // あ (0x3042) and the full stop 。 (0x3002) fall in neither, so punctuation alone does not
        // make a text Chinese.
        return (scalar >= 0x4E00 && scalar <= 0x9FFF) || (scalar >= 0x3400 && scalar <= 0x4DBF);
    });
}

} // namespace HelpFAQMatcher
