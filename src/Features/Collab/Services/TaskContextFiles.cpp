/*
 * Builds the text of two shared files as plain values, without touching the disk: a Markdown brief
 * from the session and its clarification dialogue, and a JSON form of the plan. The brief is
 * gathered as a list of lines and joined once at the end, so an empty item stands for a blank
 * line. The fixed standards text goes in as its last section. The JSON follows the session's
 * sub-tasks in their list order.
 */
#include "Features/Collab/Services/TaskContextFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace TaskContextFiles {

QString codingStandards()
{
    return QStringList{
        u"### 命名规范"_s,
        u"- API 参数 / JSON 字段 / 数据库字段：统一 **snake_case**（如 `category_id`, `created_at`）"_s,
        u"- 前端组件文件名：**PascalCase**（如 `ArticleList.vue`, `FileUpload.tsx`）"_s,
        u"- 工具/配置文件名：**kebab-case**（如 `error-handler.js`, `vite.config.js`）"_s,
        u"- 环境变量：**UPPER_SNAKE_CASE**（如 `DATABASE_PATH`, `API_PORT`）"_s,
        u"- 所有 Agent 必须严格遵循架构设计文档中定义的字段名，不得自行更改命名风格"_s,
        QString(),
        u"### API 响应格式"_s,
        u"- 统一使用：`{ \"success\": true/false, \"data\": {}, \"message\": \"\" }`"_s,
        u"- 错误响应：`{ \"success\": false, \"message\": \"错误描述\", \"code\": \"ERROR_CODE\" }`"_s,
        u"- 禁止各自发明不同的响应包装格式"_s,
        QString(),
        u"### 分页"_s,
        u"- 请求参数：`page`（从 1 开始）+ `page_size`"_s,
        u"- 响应中包含：`total`, `page`, `page_size`, `total_pages`"_s,
        QString(),
        u"### 日期时间"_s,
        u"- 统一使用 ISO 8601 格式：`YYYY-MM-DDTHH:mm:ssZ`"_s,
        u"- 数据库存储和 API 传输均使用此格式"_s,
        QString(),
        u"### 端口约定"_s,
        u"- 后端服务默认端口：3000"_s,
        u"- 前端开发服务默认端口：5173"_s,
        u"- 前端通过代理（proxy）访问后端 API，代理路径 `/api` → `http://localhost:3000`"_s,
        QString(),
        u"### 环境配置"_s,
        u"- 端口、数据库路径、密钥等通过 `.env` 文件配置，不得硬编码"_s,
        u"- 提供 `.env.example` 示例文件"_s,
        QString(),
        u"### 认证（如适用）"_s,
        u"- 统一使用 Header：`Authorization: Bearer <token>`"_s,
    }
        .join(u'\n');
}

QString contextMarkdown(const CollabSession &session, const QList<ClarifyEntry> &dialogue)
{
    QStringList lines{u"# Task Context"_s};
    if (!dialogue.isEmpty()) {
        lines << QString() << u"## 需求对话"_s << QString();
        for (const ClarifyEntry &entry : dialogue) {
            // Just the exact role "commander" gets the commander label; any other role text is
            // shown as the user.
            const QString speaker = entry.role == u"commander"_s ? u"🎯 Commander"_s : u"👤 User"_s;
            lines << u"**"_s + speaker + u"**: "_s + entry.content << QString();
        }
    }
    lines << u"## 需求总结"_s << QString() << session.taskContext << QString();
    lines << u"## Original Task"_s << QString() << session.taskDescription << QString();
    // The standards span many lines but enter as one item, and their inner line feeds survive the
    // join. The empty item after them makes the text end with one line feed.
    lines << u"## 编码规范（所有 Agent 必须遵守）"_s << QString() << codingStandards() << QString();
    return lines.join(u'\n');
}

QByteArray planJson(const CollabSession &session)
{
    QJsonArray tasks;
    for (const CollabSubTask &task : session.subtasks) {
        // Stays an empty array for a sub-task without dependencies, so "depends_on" is present in
        // each object.
        QJsonArray dependencies;
        for (qint64 dependency : task.dependsOn)
            dependencies.append(dependency);
        QJsonObject object{{u"id"_s, task.id},
                           {u"title"_s, task.title},
                           {u"prompt"_s, task.prompt},
                           {u"depends_on"_s, dependencies}};
        // An unset agent or role leaves its key out, so a reader can tell "not assigned" from an
        // empty text.
        if (task.agentId)
            object.insert(u"agent"_s, *task.agentId);
        if (task.role)
            object.insert(u"role"_s, *task.role);
        tasks.append(object);
    }
    const QJsonObject plan{{u"summary"_s, session.summary}, {u"tasks"_s, tasks}};
    return QJsonDocument(plan).toJson(QJsonDocument::Indented);
}

} // namespace TaskContextFiles
