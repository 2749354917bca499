// Starts ky-lsp for Ky BASIC buffers and offers the suite's Build and Program tasks.
import * as path from 'path';
import * as vscode from 'vscode';
import { LanguageClient, LanguageClientOptions, ServerOptions } from 'vscode-languageclient/node';

let client: LanguageClient | undefined;

function settings() {
  return vscode.workspace.getConfiguration('ky');
}

// The folder of the suite's programs: the setting, else beside the server, else PATH ("").
function toolsFolder(): string {
  const folder = settings().get<string>('toolsFolder', '');
  if (folder) return folder;
  const server = settings().get<string>('serverPath', 'ky-lsp');
  return server.includes('/') ? path.dirname(server) : '';
}

function tool(name: string): string {
  const folder = toolsFolder();
  return folder ? path.join(folder, name) : name;
}

// *.bas belongs to several BASICs: the association is ours only while the setting asks for it.
async function applyAssociation() {
  const files = vscode.workspace.getConfiguration('files');
  const associations = { ...(files.get<Record<string, string>>('associations') ?? {}) };
  const wanted = settings().get<boolean>('associateBasFiles', true);
  if (wanted && associations['*.bas'] === undefined) associations['*.bas'] = 'kybasic';
  else if (!wanted && associations['*.bas'] === 'kybasic') delete associations['*.bas'];
  else return;
  await files.update('associations', associations, vscode.ConfigurationTarget.Global);
}

function kyTask(action: 'build' | 'program', file?: string): vscode.Task {
  const source = file ?? '${file}';
  const objectFile = file ? file.replace(/\.[^./]*$/, '.OBJ') : '${fileDirname}/${fileBasenameNoExtension}.OBJ';
  const port = settings().get<string>('programmerPort', '/dev/ttyUSB0');
  const execution =
    action === 'build'
      ? new vscode.ProcessExecution(tool('Ky_BAS'), ['--console', source])
      : new vscode.ProcessExecution(tool('Ky_RUR16'), ['--port', port, '--remote', 'ERASE,PROGCODE,QUIT', objectFile]);
  const task = new vscode.Task(
    { type: 'ky', action, file },
    vscode.TaskScope.Workspace,
    action === 'build' ? 'Build' : 'Program',
    'ky',
    execution,
    action === 'build' ? ['$ky'] : [],
  );
  if (action === 'build') task.group = vscode.TaskGroup.Build;
  return task;
}

export async function activate(context: vscode.ExtensionContext) {
  await applyAssociation();
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration((e) => {
      if (e.affectsConfiguration('ky.associateBasFiles')) void applyAssociation();
    }),
    vscode.tasks.registerTaskProvider('ky', {
      provideTasks: () => [kyTask('build'), kyTask('program')],
      resolveTask: (task) => {
        const def = task.definition as { action?: string; file?: string };
        return def.action === 'build' || def.action === 'program' ? kyTask(def.action, def.file) : undefined;
      },
    }),
  );

  const serverOptions: ServerOptions = { command: settings().get<string>('serverPath', 'ky-lsp'), args: [] };
  const clientOptions: LanguageClientOptions = {
    documentSelector: [{ scheme: 'file', language: 'kybasic' }, { scheme: 'untitled', language: 'kybasic' }],
  };
  client = new LanguageClient('ky-lsp', 'Ky BASIC language server', serverOptions, clientOptions);
  await client.start();
}

export async function deactivate() {
  await client?.stop();
}
