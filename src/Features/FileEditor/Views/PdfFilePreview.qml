import QtQuick
import QtQuick.Pdf
import Zorvath.Features.FileEditor

// A PDF file in the inspector, page under page.
PdfMultiPageView {
    id: root

    required property FileEditorPanelViewModel panel

    objectName: "filePreviewPdf"
    document: PdfDocument { source: root.panel.fileUrl }
}
