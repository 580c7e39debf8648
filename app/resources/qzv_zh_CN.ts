<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>InScanWidget</name>
    <message>
        <source>Time spent: </source>
        <translation>已用时: </translation>
    </message>
    <message>
        <source>report</source>
        <translation>导出报告</translation>
    </message>
    <message>
        <source>return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>scan canceled, found %1 webshells</source>
        <translation>扫描已取消: 共发现 %1 个后门</translation>
    </message>
    <message>
        <source>scan done, found %1 webshells</source>
        <translation>扫描已完成, 共发现 %1 个后门</translation>
    </message>
    <message>
        <source>scan failed %1</source>
        <translation>扫描失败，%1</translation>
    </message>
    <message>
        <source>scan is in progress, sure to stop scan?</source>
        <translation>扫描正在进行, 您确定要退出扫描吗?</translation>
    </message>
    <message>
        <source>scanning, please wait...</source>
        <translation>扫描中，请稍后...</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>sure to delete file %1?</source>
        <translation>您确定要删除文件 %1 吗?

        删除的文件不可恢复</translation>
    </message>
    <message>
        <source>the scan engine could not be started</source>
        <translation>无法启动扫描引擎</translation>
    </message>
    <message>
        <source>the scan engine stopped unexpectedly</source>
        <translation>扫描引擎意外终止</translation>
    </message>
    <message>
        <source>the scan engine stopped unexpectedly (signal %1)</source>
        <translation>扫描引擎意外终止（信号 %1）</translation>
    </message>
    <message>
        <source>scan done, found %1 webshells, %2 folders could not be read</source>
        <translation>扫描已完成, 共发现 %1 个后门，%2 个文件夹无法读取</translation>
    </message>
    <message>
        <source>view</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>could not delete file %1, it is still on disk</source>
        <translation>无法删除文件 %1, 该文件仍然存在</translation>
    </message>
    <message>
        <source>could not show the file %1</source>
        <translation>无法显示该文件 %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
    <message>
        <source>scan is in progress, please retry later</source>
        <translation>扫描正在进行, 请稍后再试</translation>
    </message>
</context>
<context>
    <name>PathDialog</name>
    <message>
        <source>Scanning speed maybe verify slow in deep mode, please be patient</source>
        <translation>深度模式下速度较慢，请耐心等待扫描结束</translation>
    </message>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
    <message>
        <source>checkall</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>deep mode</source>
        <translation>深度扫描</translation>
    </message>
    <message>
        <source>scan</source>
        <translation>开始扫描</translation>
    </message>
</context>
<context>
    <name>PathItem</name>
    <message>
        <source>add</source>
        <translation>添加扫描路径</translation>
    </message>
</context>
<context>
    <name>SExportWidget</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>export</source>
        <translation>请选择导出格式</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>select format:</source>
        <translation>导出格式: </translation>
    </message>
    <message>
        <source>the report could not be written</source>
        <translation>报告导出失败</translation>
    </message>
</context>
<context>
    <name>SMessageBox</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>SPlot</name>
    <message>
        <source>other types</source>
        <translation>其他类型</translation>
    </message>
</context>
<context>
    <name>SVersionMessageBox</name>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>found new version, for details click</source>
        <translation>发现新版本, 详情请点击</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>ScanWidget</name>
    <message>
        <source>return</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>WebShellTableDelegate</name>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>view</source>
        <translation>查看</translation>
    </message>
</context>
<context>
    <name>WebShellTableModel</name>
    <message>
        <source>rule: </source>
        <translation>规则：</translation>
    </message>
    <message>
        <source>line: </source>
        <translation>行号：</translation>
    </message>
    <message>
        <source>excerpt: </source>
        <translation>摘录：</translation>
    </message>
    <message>
        <source>decoded by: </source>
        <translation>解码：</translation>
    </message>
</context>
<context>
    <name>WebShellTableView</name>
    <message>
        <source>advice</source>
        <translation>建议</translation>
    </message>
    <message>
        <source>operation</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>project</source>
        <translation>项目</translation>
    </message>
</context>
<context>
    <name>ZWindow</name>
    <message>
        <source>Zorvel Webshell</source>
        <translation>ZorvelWEBSHELL查杀</translation>
    </message>
</context>
</TS>
