import * as bridge from '@/bridge'
import { useAppStore } from '@/stores/app'

export const AGENT_PATHS = {
  mac: '/Library/Application Support/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/UnifiedPluginInstallerAgent.app/Contents/MacOS/UnifiedPluginInstallerAgent',
  win: 'C:/Program Files/Common Files/Adobe/Adobe Desktop Common/RemoteComponents/UPI/UnifiedPluginInstallerAgent/UnifiedPluginInstallerAgent.exe',
}

function flavour() {
  return useAppStore().osType === 'Windows_NT' ? 'win' : 'mac'
}

export async function agentExists() {
  try {
    return Boolean(await bridge.fs.exists(AGENT_PATHS[flavour()]))
  } catch {
    return false
  }
}

/** Whether the agent's whole result, as JSON text, reports "Successful". */
export function agentSucceeded(result) {
  return JSON.stringify(result ?? null).includes('Successful')
}

/**
 * Runs the agent with "--install"/"/install" or "--remove"/"/remove" and one
 * argument. Resolves with the agent's result; rejects when it cannot be run.
 */
export function runAgent(action, argument) {
  const win = flavour() === 'win'
  const program = win ? 'upia-win' : 'upia-mac'
  const flag = (win ? '/' : '--') + action
  return bridge.execute(program, [flag, String(argument)])
}
